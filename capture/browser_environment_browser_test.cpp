// Page actions of the replay in Debian's Chromium.

#include <gtest/gtest.h>

#include "browser/browser.h"
#include "browser/testing/browser_fixture.h"
#include "capture/browser_environment.h"

namespace capture {
namespace {

using PageActionsBrowserTest = browser_testing::SharedBrowserTabTest<>;

// Document coordinates go in and window coordinates come out, so each expected value is the input
// less the scroll made so far.
TEST_F(PageActionsBrowserTest, PointsBeyondAnEdgeEndTenPixelsInsideAndElementsGetOutlined) {
  // Without a margin, and far larger than an ordinary window, the element makes the page scroll
  // along both axes.
  server_.Page("/big",
               "<!DOCTYPE html><html><body style='margin:0'>"
               "<div id='target' style='width:4000px;height:4000px'></div></body></html>");
  server_.Start();
  ASSERT_NO_FATAL_FAILURE(Load("/big"));

  // The expectations are built from the measured client area, so they hold for any window size;
  // clientWidth and clientHeight leave scrollbars out.
  browser::Reply viewport = tab_->CallFunction(
      "", "function() { const r = document.documentElement; return [r.clientWidth, r.clientHeight]; }", {});
  ASSERT_TRUE(viewport.ok()) << viewport.error;
  const int width = viewport.result["value"][0], height = viewport.result["value"][1];

  int x = 100, y = height + 30;  // 30 pixels below the visible part
  ASSERT_TRUE(ScrollPointIntoView(*tab_, "", &x, &y));
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, height - 10);
  // The vertical scroll of 40 puts document row 50 at 50 - 40 = 10, already inside, so only the
  // horizontal axis has to move.
  x = width + 30;
  y = 50;  // the page is now scrolled down by 40
  ASSERT_TRUE(ScrollPointIntoView(*tab_, "", &x, &y));
  EXPECT_EQ(x, width - 10);
  EXPECT_EQ(y, 10);

  browser::Reply document = tab_->GetDocument();
  ASSERT_TRUE(document.ok());
  // HTML > BODY > DIV
  const nlohmann::json& html = document.result["root"]["children"].back();
  // Taking the last child skips the doctype before HTML and the HEAD before BODY.
  const nlohmann::json& div = html["children"].back()["children"][0];
  ASSERT_EQ(div["nodeName"], "DIV");
  ASSERT_TRUE(OutlineElement(*tab_, "", div["backendNodeId"]));
  browser::Reply border =
      tab_->CallFunction("", "function() { return document.getElementById('target').style.border; }", {});
  EXPECT_EQ(border.result["value"], "1px solid red");
}

}  // namespace
}  // namespace capture
