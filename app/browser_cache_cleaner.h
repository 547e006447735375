#pragma once
// The cleaner behind the cleaning dialog and the session command, over the
// program's browser: the cache clean empties the browser's HTTP cache, the
// cookie clean removes every cookie, and ending the session drops the
// cookies without an expiry while persistent ones stay. Each works with no
// tab open.
//
// Threads: Clean runs on the cleaning dialog's worker, EndSession on the
// window thread; both only wait for the browser, each step at most the step
// time-out, and neither needs the main loop. The browser outlives the
// cleaner. Failures are written to the debug trace; EndSession also reports
// them by its result.

#include <chrono>
#include <string>

#include "app/frame_progress_bar.h"
#include "browser/browser.h"

namespace app {

class BrowserCacheCleaner : public ICacheCleaner {
 public:
  static constexpr std::chrono::milliseconds kStepTimeout{10000};

  explicit BrowserCacheCleaner(browser::Browser& browser, std::chrono::milliseconds step_timeout = kStepTimeout)
      : browser_(browser), step_timeout_(step_timeout) {}

  // The cache, then the cookies, as far as `mode` names them; a set
  // `cancel` stops it before its next step.
  void Clean(CleanMode mode, const std::atomic<bool>& cancel) override;

  // True when the session's cookies are gone.
  bool EndSession();

 private:
  browser::Browser& browser_;
  const std::chrono::milliseconds step_timeout_;
};

}  // namespace app
