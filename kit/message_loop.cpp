#include "kit/message_loop.h"

#include <glib.h>

namespace DuiLib {
namespace {

GMainLoop* running_loop = nullptr;
bool quit_asked = false;
int quit_code = 0;

gboolean QuitRunningLoop(gpointer) {
  if (running_loop != nullptr) g_main_loop_quit(running_loop);
  return G_SOURCE_REMOVE;
}

}  // namespace

int RunMessageLoop() {
  if (!quit_asked) {
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    GMainLoop* outer = running_loop;
    running_loop = loop;
    g_main_loop_run(loop);
    running_loop = outer;
    g_main_loop_unref(loop);
  }
  quit_asked = false;
  return quit_code;
}

void PostQuitMessage(int exit_code) {
  quit_asked = true;
  quit_code = exit_code;
  // As a posted message: the loop ends after what is being handled now.
  g_idle_add_full(G_PRIORITY_DEFAULT, QuitRunningLoop, nullptr, nullptr);
}

}  // namespace DuiLib
