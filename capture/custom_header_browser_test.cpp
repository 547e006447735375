// The custom header through the interception stand-in into Debian's Chromium.

#include <gtest/gtest.h>

#include "browser/browser.h"
#include "browser/testing/browser_fixture.h"
#include "capture/custom_header.h"
#include "outside/hook/hook_browser.h"
#include "outside/hook/http_hook.h"

namespace capture {
namespace {

using browser_testing::LocalServer;

struct NavigationListener : browser_testing::TopLoadListener {
  CCustomHeader* header = nullptr;
  // As the main window does before every top-level navigation.
  void OnBeforeNavigate(browser::Tab&, const std::string&, bool*) override {
    HttpHook_Release();
    HttpHook_Init();
    ApplyCustomHeader(*header);
  }
};

TEST(CustomHeaderBrowserTest, ANextPageHeaderReachesTheServerOnThatPageOnly) {
  LocalServer server;
  server.Page("/first", "first");
  server.Page("/second", "second");
  server.Start();
  CCustomHeader header;
  header.SetApplyIndex(1);
  header.SetModifyMode(1);
  header.SetHeaderText(L"X-Analyser: yes");
  NavigationListener listener;
  listener.header = &header;
  browser_testing::LiveTab live = browser_testing::OpenLiveTab(&listener);
  ASSERT_NE(live.tab, nullptr) << live.error;
  hook_browser::UseBrowser(live.browser.get());
  ASSERT_TRUE(HttpDetoursAttach());
  for (const char* path : {"/first", "/second"}) {
    ASSERT_TRUE(browser_testing::LoadPage(*live.tab, listener, server.Url(path)));
  }

  std::map<std::string, std::string> seen;
  for (const auto& request : server.Requests()) {
    auto it = request.headers.find("X-Analyser");
    if (request.path != "/favicon.ico") seen[request.path] = it == request.headers.end() ? "" : it->second;
  }
  EXPECT_EQ(seen["/first"], "yes");
  EXPECT_EQ(seen["/second"], "");
  HttpDetoursDetach();
  hook_browser::UseBrowser(nullptr);
}

}  // namespace
}  // namespace capture
