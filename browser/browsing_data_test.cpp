// Clearing the browser's cache and cookies and ending its session, with no
// tab open and from a thread other than the main loop's, against Debian's
// Chromium and a server on 127.0.0.1.

#include "browser/browsing_data.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <functional>
#include <thread>

#include "browser/testing/kept_data_site.h"

namespace browser {
namespace {

using namespace std::chrono_literals;
using browser_testing::KeptDataSite;
using Names = std::set<std::string>;

// Runs an operation on a thread of its own, as the cleaning dialog's worker
// does; the main loop does not run meanwhile.
Reply OnWorker(const std::function<Reply()>& operation) {
  Reply reply;
  std::thread worker([&] { reply = operation(); });
  worker.join();
  return reply;
}

class BrowsingDataTest : public browser_testing::SharedBrowserTest {
 protected:
  void SetUp() override {
    SharedBrowserTest::SetUp();
    if (HasFatalFailure()) return;
    server_.Start();
    // The suite's browser is shared: start each test without cookies.
    Reply cleared = ClearAllCookies(*browser());
    ASSERT_TRUE(cleared.ok()) << cleared.error;
  }

  KeptDataSite site_{server_};
};

TEST_F(BrowsingDataTest, ACachedScriptIsFetchedAgainOnlyAfterTheCacheIsCleared) {
  ASSERT_TRUE(site_.LoadInOwnTab(*browser(), "/page"));
  ASSERT_TRUE(site_.LoadInOwnTab(*browser(), "/page"));
  EXPECT_EQ(site_.ScriptFetches(), 1) << "the second page took the script from the cache";

  Reply cleared = OnWorker([&] { return ClearHttpCache(*browser()); });
  ASSERT_TRUE(cleared.ok()) << cleared.error;
  ASSERT_TRUE(site_.LoadInOwnTab(*browser(), "/page"));
  EXPECT_TRUE(server_.WaitForRequests("/cached.js", 2));
}

TEST_F(BrowsingDataTest, ACacheCleanKeepsTheCookiesASessionEndDropsTheSessionOnesACookieCleanDropsAll) {
  ASSERT_TRUE(site_.LoadInOwnTab(*browser(), "/set-cookies"));
  struct Step {
    const char* what;
    std::function<Reply()> operation;
    Names sent_after;
  };
  const Step steps[] = {
      {"cache clean", [&] { return ClearHttpCache(*browser()); }, {"remember", "visit"}},
      {"session end", [&] { return EndBrowserSession(*browser()); }, {"remember"}},
      {"cookie clean", [&] { return ClearAllCookies(*browser()); }, {}},
  };
  for (const Step& step : steps) {
    Reply reply = OnWorker(step.operation);
    ASSERT_TRUE(reply.ok()) << step.what << ": " << reply.error;
    ASSERT_TRUE(site_.LoadInOwnTab(*browser(), "/echo")) << step.what;
    EXPECT_EQ(site_.CookiesSentWith("/echo"), step.sent_after) << step.what;
  }
}

TEST_F(BrowsingDataTest, ASessionEndCountsTheCookiesItDroppedAndDropsNoneTheSecondTime) {
  ASSERT_TRUE(site_.LoadInOwnTab(*browser(), "/set-cookies"));
  Reply first = OnWorker([&] { return EndBrowserSession(*browser()); });
  ASSERT_TRUE(first.ok()) << first.error;
  EXPECT_EQ(first.result["removed"], 1);
  Reply second = OnWorker([&] { return EndBrowserSession(*browser()); });
  ASSERT_TRUE(second.ok()) << second.error;
  EXPECT_EQ(second.result["removed"], 0);
}

// A browser of its own, stopped and then killed under the operations.
TEST(BrowsingDataFailure, ASilentOrDeadBrowserEndsEveryOperationWithAnError) {
  std::string error;
  std::unique_ptr<Browser> browser = Browser::Launch({}, &error);
  ASSERT_NE(browser, nullptr) << error;
  const std::function<Reply(std::chrono::milliseconds)> operations[] = {
      [&](std::chrono::milliseconds timeout) { return ClearHttpCache(*browser, timeout); },
      [&](std::chrono::milliseconds timeout) { return ClearAllCookies(*browser, timeout); },
      [&](std::chrono::milliseconds timeout) { return EndBrowserSession(*browser, timeout); },
  };
  ASSERT_EQ(::kill(browser->process_id(), SIGSTOP), 0);
  for (const auto& operation : operations) {
    Reply reply = OnWorker([&] { return operation(300ms); });
    EXPECT_FALSE(reply.ok()) << "a silent browser";
  }
  ASSERT_EQ(::kill(browser->process_id(), SIGKILL), 0);
  for (const auto& operation : operations) {
    Reply reply = OnWorker([&] { return operation(browser_testing::kPatience); });
    EXPECT_FALSE(reply.ok()) << "a dead browser";
  }
}

}  // namespace
}  // namespace browser
