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
using browser_testing::RunMainLoopUntil;

struct NavigationListener : browser::TabListener {
  CCustomHeader* header = nullptr;
  std::string loaded;
  // As the main window does before every top-level navigation.
  void OnBeforeNavigate(browser::Tab&, const std::string&, bool*) override {
    HttpHook_Release();
    HttpHook_Init();
    ApplyCustomHeader(*header);
  }
  void OnFrameLoaded(browser::Tab&, const browser::FrameInfo& frame) override {
    if (frame.is_top) loaded = frame.url;
  }
};

TEST(CustomHeaderBrowserTest, ANextPageHeaderReachesTheServerOnThatPageOnly) {
  LocalServer server;
  server.Page("/first", "first");
  server.Page("/second", "second");
  server.Start();
  std::string error;
  auto browser = browser::Browser::Launch({}, &error);
  ASSERT_NE(browser, nullptr) << error;
  hook_browser::UseBrowser(browser.get());
  ASSERT_TRUE(HttpDetoursAttach());

  CCustomHeader header;
  header.SetApplyIndex(1);
  header.SetModifyMode(1);
  header.SetHeaderText(L"X-Analyser: yes");
  NavigationListener listener;
  listener.header = &header;
  auto tab = browser->OpenTab(&listener, &error);
  ASSERT_NE(tab, nullptr) << error;
  for (const char* path : {"/first", "/second"}) {
    ASSERT_TRUE(tab->Navigate(server.Url(path)));
    ASSERT_TRUE(RunMainLoopUntil([&] { return listener.loaded == server.Url(path); }));
  }

  std::map<std::string, std::string> seen;
  for (const auto& request : server.Requests()) {
    auto it = request.headers.find("X-Analyser");
    if (request.path != "/favicon.ico") seen[request.path] = it == request.headers.end() ? "" : it->second;
  }
  EXPECT_EQ(seen["/first"], "yes");
  EXPECT_EQ(seen["/second"], "");
  HttpDetoursDetach();
  tab.reset();
  hook_browser::UseBrowser(nullptr);
}

}  // namespace
}  // namespace capture
