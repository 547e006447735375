/*
 * Runs the default GLib context one blocking iteration at a time, with a repeating timer to end
 * each sleep so the condition and the deadline are looked at again.
 */
#include "testing/main_loop_wait.h"

#include <glib.h>

namespace testing_support {

bool RunMainLoopUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  constexpr guint kLookAgainMs = 10;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  const guint wake = g_timeout_add(kLookAgainMs, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
  bool held = done();
  while (!held && std::chrono::steady_clock::now() < deadline) {
    g_main_context_iteration(nullptr, TRUE);
    held = done();
  }
  // The callback always asks to continue, so the timer lasts until removed here.
  g_source_remove(wake);
  return held;
}

}  // namespace testing_support
