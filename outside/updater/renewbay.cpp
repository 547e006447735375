// A stand-in for the outside updater Renewbay, for the tests of the main
// window's update commands: it writes down how it was started and, when
// asked, shows its window "衡岚页面分析专家升级" until that window is closed.
//
// Steered by its environment:
//   RENEWBAY_LOG     a file it appends to: at start "program <the path it was
//                    started as>" and one "argument <text>" per argument;
//                    then "shown" once its window can be found, "front" each
//                    time the window is raised and "closed" when it is closed
//   RENEWBAY_WINDOW  "1": shows the window (on the display when there is one,
//                    always in the user's window directory) and runs until
//                    WM_CLOSE reaches it, from this process or another of
//                    the same user; otherwise it exits at once
// Exit code 0; 1 when the window was asked for but could not be listed.

#include <gtk/gtk.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "outside/journal/journal.h"
#include "platform/window_directory.h"

namespace {

constexpr char kJournal[] = "RENEWBAY_LOG";
constexpr char kTitle[] = "衡岚页面分析专家升级";
constexpr uint32_t kCloseMessage = 0x0010;  // WM_CLOSE

class UpdaterWindow : public platform::MessageTarget {
 public:
  explicit UpdaterWindow(GMainLoop* loop) : loop_(loop) {
    if (gtk_init_check(nullptr, nullptr)) {
      widget_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
      gtk_window_set_title(GTK_WINDOW(widget_), kTitle);
      gtk_window_set_default_size(GTK_WINDOW(widget_), 360, 120);
      gtk_container_add(GTK_CONTAINER(widget_), gtk_label_new("正在检查更新……"));
      g_signal_connect(widget_, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer loop) {
                         g_main_loop_quit(static_cast<GMainLoop*>(loop));
                         return TRUE;
                       }),
                       loop_);
      gtk_widget_show_all(widget_);
    }
    handle_ = platform::RegisterWindow(this, "RenewbayWnd", kTitle, true);
  }
  ~UpdaterWindow() override {
    platform::UnregisterWindow(handle_);
    if (widget_ != nullptr) gtk_widget_destroy(widget_);
  }

  intptr_t OnWindowMessage(uint32_t message, uintptr_t, intptr_t) override {
    if (message == kCloseMessage) {
      outside_journal::AppendLine(kJournal, "closed");
      g_main_loop_quit(loop_);
    }
    return 0;
  }
  void RestoreAndBringToFront() override {
    outside_journal::AppendLine(kJournal, "front");
    if (widget_ != nullptr) {
      gtk_window_deiconify(GTK_WINDOW(widget_));
      gtk_window_present(GTK_WINDOW(widget_));
    }
  }

 private:
  GMainLoop* loop_;
  GtkWidget* widget_ = nullptr;
  platform::WindowHandle handle_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  outside_journal::AppendStart(kJournal, argc, argv);
  const char* window = std::getenv("RENEWBAY_WINDOW");
  if (window == nullptr || std::strcmp(window, "1") != 0) return 0;
  GMainLoop* loop = g_main_loop_new(nullptr, false);
  int code = 1;
  {
    UpdaterWindow shown(loop);
    platform::AllowMessageFromOtherProcesses(kCloseMessage);
    if (platform::StartWindowDirectory()) {
      outside_journal::AppendLine(kJournal, "shown");
      g_main_loop_run(loop);
      code = 0;
    }
    platform::StopWindowDirectory();
  }
  g_main_loop_unref(loop);
  return code;
}
