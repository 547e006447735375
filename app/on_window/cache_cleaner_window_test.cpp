// The cleaner of the cleaning dialog and of the session command over
// Debian's Chromium, judged by what a server on 127.0.0.1 sees next: each
// cleaning mode, a cancelled clean, the session's end, and the cleaning
// dialog run by its command with the real cleaner.

#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>

#include "app/browser_cache_cleaner.h"
#include "app/dialog_commands.h"
#include "browser/browsing_data.h"
#include "browser/testing/kept_data_site.h"
#include "kit/on_screen/screen_fixture.h"
#include "kit/testing/private_display.h"
#include "platform/window_messages.h"

namespace app {
namespace {

using Names = std::set<std::string>;

class CacheCleanerInBrowser : public browser_testing::SharedBrowserTest {
 protected:
  void SetUp() override {
    SharedBrowserTest::SetUp();
    if (HasFatalFailure()) return;
    server_.Start();
    ASSERT_TRUE(browser::ClearAllCookies(*browser()).ok());
  }

  // The script in the cache and both cookies set; returns the script's
  // fetches so far.
  int FillCacheAndCookies() {
    EXPECT_TRUE(site_.LoadInOwnTab(*browser(), "/page"));
    EXPECT_TRUE(site_.LoadInOwnTab(*browser(), "/set-cookies"));
    return site_.ScriptFetches();
  }

  // Loads the pages again and tells whether the script was fetched again
  // and which cookies came along.
  struct Seen {
    bool script_fetched = false;
    Names cookies;
  };
  Seen LoadAgain(int fetches_before) {
    EXPECT_TRUE(site_.LoadInOwnTab(*browser(), "/page"));
    EXPECT_TRUE(site_.LoadInOwnTab(*browser(), "/echo"));
    return {site_.ScriptFetches() > fetches_before, site_.CookiesSentWith("/echo")};
  }

  void CleanOnWorker(BrowserCacheCleaner& cleaner, CleanMode mode, const std::atomic<bool>& cancel) {
    std::thread worker([&] { cleaner.Clean(mode, cancel); });
    worker.join();
  }

  browser_testing::KeptDataSite site_{server_};
};

TEST_F(CacheCleanerInBrowser, EachModeClearsWhatItNamesAndKeepsTheRest) {
  struct Case {
    CleanMode mode;
    bool script_fetched;
    Names cookies;
  };
  const Case cases[] = {
      {CleanMode::kCache, true, {"remember", "visit"}},
      {CleanMode::kCookies, false, {}},
      {CleanMode::kBoth, true, {}},
  };
  for (const Case& c : cases) {
    const int fetches = FillCacheAndCookies();
    BrowserCacheCleaner cleaner(*browser());
    std::atomic<bool> cancel{false};
    CleanOnWorker(cleaner, c.mode, cancel);
    const Seen seen = LoadAgain(fetches);
    EXPECT_EQ(seen.script_fetched, c.script_fetched) << static_cast<int>(c.mode);
    EXPECT_EQ(seen.cookies, c.cookies) << static_cast<int>(c.mode);
  }
}

TEST_F(CacheCleanerInBrowser, ACleanCancelledBeforeItsFirstStepClearsNothing) {
  const int fetches = FillCacheAndCookies();
  BrowserCacheCleaner cleaner(*browser());
  std::atomic<bool> cancel{true};
  CleanOnWorker(cleaner, CleanMode::kBoth, cancel);
  const Seen seen = LoadAgain(fetches);
  EXPECT_FALSE(seen.script_fetched);
  EXPECT_EQ(seen.cookies, (Names{"remember", "visit"}));
}

TEST_F(CacheCleanerInBrowser, EndingTheSessionDropsTheSessionCookiesAndKeepsThePersistentOnes) {
  const int fetches = FillCacheAndCookies();
  BrowserCacheCleaner cleaner(*browser());
  EXPECT_TRUE(cleaner.EndSession());
  const Seen seen = LoadAgain(fetches);
  EXPECT_EQ(seen.cookies, Names{"remember"});
  EXPECT_FALSE(seen.script_fetched) << "the cache outlives the session";
}

TEST(CacheCleanerFailure, EndingTheSessionOfADeadBrowserReportsFailureAndACleanReturns) {
  std::string error;
  std::unique_ptr<browser::Browser> browser = browser::Browser::Launch({}, &error);
  ASSERT_NE(browser, nullptr) << error;
  ASSERT_EQ(::kill(browser->process_id(), SIGKILL), 0);
  BrowserCacheCleaner cleaner(*browser);
  EXPECT_FALSE(cleaner.EndSession());
  std::atomic<bool> cancel{false};
  std::thread worker([&] { cleaner.Clean(CleanMode::kBoth, cancel); });
  worker.join();
}

// The command opens the dialog; its worker cleans with the real cleaner
// while the band moves, and the dialog closes by itself.
TEST_F(CacheCleanerInBrowser, TheCleaningDialogsCommandClearsCacheAndCookiesWithNoTabOpen) {
  const int fetches = FillCacheAndCookies();
  BrowserCacheCleaner cleaner(*browser());
  DialogCommandContext context;
  context.cleaner = &cleaner;
  const auto open_dialog = []() -> CFrameProgressBar* {
    const platform::WindowHandle handle = platform::FindLocalWindow("UIMainFrame", "");
    return handle == 0 ? nullptr : dynamic_cast<CFrameProgressBar*>(DuiLib::CWindowWnd::FromHandle(handle));
  };
  std::string title;
  kit_screen::When(
      [&] {
        CFrameProgressBar* dialog = open_dialog();
        return dialog != nullptr && dialog->IsWindowVisible() && dialog->Ticks() >= 3;
      },
      [&] {
        CFrameProgressBar* dialog = open_dialog();
        title = dialog->GetPaintManager().FindControl("title")->GetText();
        kit_screen::KeepScreenshot(dialog->GetWindowRect(), "cleaner-dialog.png");
      });
  ASSERT_TRUE(RunDialogCommand(kCleanCacheAndCookiesCommand, 0, context));
  EXPECT_EQ(title, "清理缓存和cookie") << "the dialog was seen with its band moving";
  const Seen seen = LoadAgain(fetches);
  EXPECT_TRUE(seen.script_fetched);
  EXPECT_EQ(seen.cookies, Names{});
}

}  // namespace
}  // namespace app
