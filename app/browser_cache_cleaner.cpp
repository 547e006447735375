/*
 * Runs the browser's cleaning calls one after another and writes each failed reply to the trace
 * under its step's name.
 */
#include "app/browser_cache_cleaner.h"

#include "browser/browsing_data.h"
#include "platform/debug_trace.h"

namespace app {
namespace {

bool Succeeded(const browser::Reply& reply, const char* step) {
  if (!reply.ok()) platform::DebugTrace("+++++%s failed: %s+++++\n", step, reply.error.c_str());
  return reply.ok();
}

}  // namespace

void BrowserCacheCleaner::Clean(CleanMode mode, const std::atomic<bool>& cancel) {
  // Each condition excludes only the other mode, so a mode naming both runs both steps. A failed
  // cache step does not keep the cookies from being cleaned.
  if (mode != CleanMode::kCookies && !cancel.load()) {
    Succeeded(browser::ClearHttpCache(browser_, step_timeout_), "cache clean");
  }
  if (mode != CleanMode::kCache && !cancel.load()) {
    Succeeded(browser::ClearAllCookies(browser_, step_timeout_), "cookie clean");
  }
}

bool BrowserCacheCleaner::EndSession() {
  return Succeeded(browser::EndBrowserSession(browser_, step_timeout_), "session end");
}

}  // namespace app
