// The custom header through the interception stand-in into Debian's Chromium.

#include <gtest/gtest.h>

#include "browser/browser.h"
#include "browser/testing/browser_fixture.h"
#include "capture/custom_header.h"
#include "outside/hook/hook_browser.h"
#include "outside/hook/http_hook.h"

namespace capture {
namespace {

// Applies its header from the navigation callback, so the test only sets the header once and then
// loads pages.
struct NavigationListener : browser_testing::FrameLoadRecorder {
  CCustomHeader header;
  // As the main window does before every top-level navigation.
  void OnBeforeNavigate(browser::Tab&, const std::string&, bool*) override {
    HttpHook_Release();
    HttpHook_Init();
    ApplyCustomHeader(header);
  }
};

using CustomHeaderBrowserTest = browser_testing::SharedBrowserTabTest<NavigationListener>;

TEST_F(CustomHeaderBrowserTest, ANextPageHeaderReachesTheServerOnThatPageOnly) {
  server_.Page("/first", "first");
  server_.Page("/second", "second");
  server_.Start();
  CCustomHeader& header = listener_.header;
  // The first navigation turns this 1 into 0, so the second one finds nothing to send.
  header.SetApplyIndex(1);
  header.SetModifyMode(1);
  header.SetHeaderText(L"X-Analyser: yes");
  hook_browser::UseBrowser(browser());
  ASSERT_TRUE(HttpDetoursAttach());
  // The same header object serves both loads; nothing sets it again in between.
  for (const char* path : {"/first", "/second"}) {
    ASSERT_NO_FATAL_FAILURE(Load(path));
  }

  std::map<std::string, std::string> seen;
  for (const auto& request : server_.Requests()) {
    auto it = request.headers.find("X-Analyser");
    // A request without the header is kept as empty text, and the icon the browser asks for by
    // itself is left out.
    if (request.path != "/favicon.ico") seen[request.path] = it == request.headers.end() ? "" : it->second;
  }
  EXPECT_EQ(seen["/first"], "yes");
  EXPECT_EQ(seen["/second"], "");
  // Taken down in the reverse order of the set-up: detach first, then withdraw the browser.
  HttpDetoursDetach();
  hook_browser::UseBrowser(nullptr);
}

}  // namespace
}  // namespace capture
