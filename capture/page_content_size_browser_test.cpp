// Content sizes of real pages in Debian's Chromium.

#include <gtest/gtest.h>

#include <optional>
#include <utility>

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
  // Two frames are no lone frame: the body's own size.
  server_.Page("/two", "<html><body style='margin:0'><iframe src='/a'></iframe><iframe src='/b'></iframe>"
                       "<div style='height:900px'></div></body></html>");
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
  // The readings by a small evaluation (the milestone timer's, the
  // pictures') agree with the snapshot, frames and all.
  for (const char* path : {"/cols", "/rows", "/wrapper", "/tall", "/two"}) {
    SCOPED_TRACE(path);
    ASSERT_NO_FATAL_FAILURE(Load(path));
    int width = 0, height = 0;
    ASSERT_TRUE(GetPageContentSize(*tab_, &width, &height));
    int read_width = 0, read_height = 0;
    ASSERT_TRUE(ReadPageContentSize(*tab_, &read_width, &read_height));
    EXPECT_EQ(std::make_pair(read_width, read_height), std::make_pair(width, height));
    std::optional<std::pair<int, int>> requested;
    bool answered = false;
    RequestPageContentSize(*tab_, [&](std::optional<std::pair<int, int>> size) {
      requested = size;
      answered = true;
    });
    ASSERT_TRUE(browser_testing::RunMainLoopUntil([&] { return answered; }));
    EXPECT_EQ(requested, std::make_optional(std::make_pair(width, height)));
  }
}

}  // namespace
}  // namespace capture
