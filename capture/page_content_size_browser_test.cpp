// Content sizes of real pages in Debian's Chromium.

#include <gtest/gtest.h>

#include "browser/browser.h"
#include "browser/testing/browser_fixture.h"
#include "capture/page_content_size.h"

namespace capture {
namespace {

using PageContentSizeBrowserTest = browser_testing::SharedBrowserTabTest<>;

TEST_F(PageContentSizeBrowserTest, FramesetIframeAndTallPagesMeasureAsTheAnalyserDoes) {
  auto box = [](int w, int h) {
    return "<!DOCTYPE html><html><body style='margin:0'><div style='width:" + std::to_string(w) + "px;height:" +
           std::to_string(h) + "px'></div></body></html>";
  };
  server_.Page("/a", box(400, 300));
  server_.Page("/b", box(600, 500));
  server_.Page("/cols", "<html><frameset cols='50%,50%'><frame src='/a'><frame src='/b'></frameset></html>");
  server_.Page("/rows", "<html><frameset rows='50%,50%'><frame src='/a'><frame src='/b'></frameset></html>");
  server_.Page("/wrapper",
               "<html><body style='margin:0'><script>var x;</script><iframe src='/b'></iframe>"
               "<script>var y;</script></body></html>");
  server_.Page("/tall", box(1000, 3000));
  server_.Start();

  // Widths are at least the content's (a body is as wide as its frame);
  // heights are the content's, the boxes being standards-mode pages.
  const struct {
    const char* path;
    int width, height;
  } cases[] = {{"/cols", 1000, 500}, {"/rows", 600, 800}, {"/wrapper", 600, 500}, {"/tall", 1000, 3000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    ASSERT_NO_FATAL_FAILURE(Load(c.path));
    int width = 0, height = 0;
    ASSERT_TRUE(GetPageContentSize(*tab_, &width, &height));
    EXPECT_GE(width, c.width);
    EXPECT_EQ(height, c.height);
  }
}

}  // namespace
}  // namespace capture
