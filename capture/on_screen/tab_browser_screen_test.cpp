// The tab browser in a real window on the program's private X server, with
// Debian's Chromium and pages served on 127.0.0.1: what the X server shows
// in the browser area, and real clicks (xdotool) on tab titles and links.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "browser/browser.h"
#include "browser/testing/browser_fixture.h"
#include "capture/tab_test_support.h"
#include "capture/tab_title_item.h"
#include "capture/web_browser.h"
#include "kit/label_ui.h"
#include "kit/testing/private_display.h"
#include "kit/window_impl_base.h"
#include "platform/image/image.h"

namespace capture {
namespace {

using browser_testing::RunMainLoopUntil;
using capture_testing::RecordingListener;
using DuiLib::POINT;
using DuiLib::RECT;

// A browser window as the program's main window frames its browser area:
// caption, address row, and the tab browser below.
constexpr char kWindowXml[] = R"(<?xml version="1.0" encoding="utf-8"?>
<Window size="960,640" caption="0,0,0,32">
  <Font id="0" name="Noto Sans CJK SC" size="12" default="true"/>
  <Font id="1" name="Noto Sans CJK SC" size="12" bold="true"/>
  <VerticalLayout bkcolor="#FFF4F6F9">
    <HorizontalLayout height="32" bkcolor="#FF2B3A4F">
      <Label text="衡岚页面分析专家" textcolor="#FFFFFFFF" font="1" width="150" textpadding="10,0,0,0"/>
      <Control/>
      <Button name="closebtn" width="28" normalimage="file='caption_buttons.png' source='84,0,112,28'"
              hotbkcolor="#FFC8372D"/>
    </HorizontalLayout>
    <HorizontalLayout height="36" inset="6,4,6,4" bkcolor="#FFFFFFFF">
      <Label name="address" textpadding="8,0,8,0" bkimage="file='url_box.png' corner='4,4,4,4'"/>
    </HorizontalLayout>
    <TabBrowser name="browser"/>
  </VerticalLayout>
</Window>)";

// Shows the current tab's address in the window's address row.
class AddressShowingTabBrowser : public TabBrowser {
 public:
  AddressShowingTabBrowser(browser::Browser* browser) : TabBrowser(browser) {}

  void ShowCurrentAddress() {
    auto* address = static_cast<DuiLib::CLabelUI*>(GetManager()->FindControl("address"));
    browser::Tab* page = GetTabBrowserControl(GetCurrentIndex());
    if (address != nullptr) address->SetText(page != nullptr ? page->url() : "");
  }
  void OnPageLoaded(const std::string& address, int tab, const browser::FrameInfo& frame, int milliseconds) override {
    TabBrowser::OnPageLoaded(address, tab, frame, milliseconds);
    if (tab == GetCurrentIndex()) ShowCurrentAddress();
  }

 protected:
  void OnAfterSelectTab(int) override { ShowCurrentAddress(); }
};

class BrowserWindow : public DuiLib::WindowImplBase {
 public:
  explicit BrowserWindow(browser::Browser* browser) : browser_(browser) {}

  AddressShowingTabBrowser* tabs() const { return tabs_; }
  int paints = 0;

  // The kit's tree owns the control it is given.
  DuiLib::CControlUI* CreateControl(std::string_view class_name) override {
    if (class_name != "TabBrowser") return nullptr;
    tabs_ = new AddressShowingTabBrowser(browser_);
    return tabs_;
  }
  // A client rectangle on the screen.
  RECT OnScreen(const RECT& rc) {
    const POINT top_left = ClientToScreen(POINT{rc.left, rc.top});
    return RECT{top_left.x, top_left.y, top_left.x + DuiLib::RectWidth(rc), top_left.y + DuiLib::RectHeight(rc)};
  }

 protected:
  std::string GetSkinFile() override { return kWindowXml; }
  std::string_view GetWindowClassName() const override { return "TabBrowserTestWindow"; }
  void OnPaint(cairo_t* cr, const RECT& rc) override {
    ++paints;
    WindowImplBase::OnPaint(cr, rc);
  }

 private:
  browser::Browser* browser_;
  AddressShowingTabBrowser* tabs_ = nullptr;
};

bool Near(uint32_t pixel, uint32_t rgb) {
  for (int shift : {0, 8, 16}) {
    if (std::abs(static_cast<int>((pixel >> shift) & 0xFF) - static_cast<int>((rgb >> shift) & 0xFF)) > 24) return false;
  }
  return true;
}

// Every page: its own colour, a dark link block at the top left, a marker
// fixed to the viewport's bottom-right corner.
constexpr uint32_t kLinkBlock = 0x202124;
constexpr uint32_t kCornerMarker = 0x7B1FA2;
constexpr int kMarkerSize = 40;

std::string Page(const char* title, const char* colour, const char* link_target, const char* height = "100vh") {
  return std::string("<!DOCTYPE html><html><head><meta charset='utf-8'><title>") + title +
         "</title></head><body style='margin:0;height:" + height + ";background:" + colour +
         ";font-family:\"Noto Sans CJK SC\",sans-serif'>"
         "<a href='" + link_target + "' style='display:block;width:240px;height:120px;background:#202124;"
         "color:#fff;font-size:20px;line-height:120px;text-align:center;text-decoration:none'>打开下一页</a>"
         "<h1 style='margin:40px 24px;color:#fff;font-size:36px'>" + title + "</h1>"
         "<div style='position:fixed;right:0;bottom:0;width:40px;height:40px;background:#7B1FA2'></div>"
         "</body></html>";
}

class TabBrowserOnScreen : public browser_testing::SharedBrowserTest {
 protected:
  void SetUp() override {
    SharedBrowserTest::SetUp();
    if (HasFatalFailure()) return;
    capture_testing::UseProgramSkin();
    window_ = std::make_unique<BrowserWindow>(browser());
    ASSERT_NE(window_->Create(0, "衡岚页面分析专家", DuiLib::WS_OVERLAPPEDWINDOW | DuiLib::WS_VISIBLE, 0, 40, 40, 960, 640),
              0u);
    ASSERT_NE(window_->tabs(), nullptr);
    ASSERT_TRUE(RunMainLoopUntil([&] { return window_->paints > 0; }));
    listener_ = std::make_unique<RecordingListener>(window_->tabs());
    window_->tabs()->SetBrowserListener(listener_.get());
  }
  void TearDown() override {
    if (window_ && window_->tabs() != nullptr) window_->tabs()->SetBrowserListener(nullptr);
    if (window_) window_->DestroyWindow();
    kit_screen::Settle();
  }

  bool WaitForCall(const std::string& call) {
    return RunMainLoopUntil([&] { return listener_->Saw(call); });
  }

  // The current tab's browser area on the screen.
  RECT BrowserArea() {
    TabBrowser* tabs = window_->tabs();
    WebBrowser* control = tabs->GetTabWebBrowser(tabs->GetCurrentIndex());
    return control != nullptr ? window_->OnScreen(control->GetPos()) : RECT{};
  }

  // Waits until the X server shows the page of colour `background` in the
  // browser area, at its place and at one page pixel per screen pixel: the
  // link block at the area's top left, the page's colour in the middle and
  // the marker in the area's bottom-right corner, with the page's colour
  // just beside it.
  bool WaitForPageShown(uint32_t background) {
    struct Probe {
      const char* what;
      int dx, dy;  // from the area's top left, or (negative) its bottom right
      uint32_t rgb;
    };
    const Probe probes[] = {
        {"link block", 20, 20, kLinkBlock},
        {"page colour beside the link", 260, 20, background},
        {"page colour in the middle", 0, 0, background},
        {"corner marker", -kMarkerSize / 2, -kMarkerSize / 2, kCornerMarker},
        {"page colour beside the marker", -kMarkerSize - 10, -kMarkerSize / 2, background},
        {"page colour above the marker", -kMarkerSize / 2, -kMarkerSize - 10, background},
    };
    std::string wrong;
    const bool shown = RunMainLoopUntil([&] {
      const RECT area = BrowserArea();
      if (DuiLib::RectWidth(area) <= 0) return false;
      for (const Probe& probe : probes) {
        const int x = probe.dx == 0 ? (area.left + area.right) / 2 : probe.dx > 0 ? area.left + probe.dx
                                                                                   : area.right + probe.dx;
        const int y = probe.dy == 0 ? (area.top + area.bottom) / 2 : probe.dy > 0 ? area.top + probe.dy
                                                                                   : area.bottom + probe.dy;
        const uint32_t pixel = kit_screen::ScreenPixel(x, y);
        if (!Near(pixel, probe.rgb)) {
          char text[96];
          std::snprintf(text, sizeof text, "%s at %d,%d is %06x", probe.what, x, y, pixel);
          wrong = text;
          return false;
        }
      }
      return true;
    });
    if (!shown) {
      TabBrowser* tabs = window_->tabs();
      WebBrowser* control = tabs->GetTabWebBrowser(tabs->GetCurrentIndex());
      ADD_FAILURE() << "the window does not show the page: " << wrong << "; the page is laid out at "
                    << (control ? control->GetViewportSize().cx : -1) << "x"
                    << (control ? control->GetViewportSize().cy : -1) << " in an area of "
                    << DuiLib::RectWidth(BrowserArea()) << "x" << DuiLib::RectHeight(BrowserArea()) << ", "
                    << (control ? control->GetFrameCount() : -1) << " pictures shown";
      kit_screen::KeepScreenshot(window_->GetWindowRect(), "tab-browser-failed.png");
    }
    return shown;
  }

  // A real click at a point of the browser area.
  void ClickInBrowserArea(int dx, int dy) {
    const RECT area = BrowserArea();
    kit_screen::ClickAt(POINT{area.left + dx, area.top + dy});
  }
  void ClickTitle(int index) {
    const RECT title = window_->OnScreen(window_->tabs()->GetTitleItem(index)->GetPos());
    kit_screen::ClickAt(POINT{title.left + 60, (title.top + title.bottom) / 2});
  }

  std::unique_ptr<BrowserWindow> window_;
  std::unique_ptr<RecordingListener> listener_;
};

TEST_F(TabBrowserOnScreen, TheCurrentTabsPageShowsInTheBrowserAreaAndTakesRealClicks) {
  constexpr uint32_t kRed = 0xD93025, kAmber = 0xF9AB00, kGreen = 0x1E8E3E, kBlue = 0x1A73E8;
  server_.Page("/red", Page("第一页", "#D93025", "/blue"));
  server_.Page("/amber", Page("第二页", "#F9AB00", "/red"));
  server_.Page("/green", Page("第三页", "#1E8E3E", "/red"));
  server_.Page("/blue", Page("链接的目标", "#1A73E8", "/red", "2000px"));
  server_.Start();
  TabBrowser* tabs = window_->tabs();

  ASSERT_EQ(tabs->AddBrowserTab(server_.Url("/red"), ""), 0);
  ASSERT_EQ(tabs->AddBrowserTab(server_.Url("/amber"), ""), 1);
  ASSERT_EQ(tabs->AddBrowserTab(server_.Url("/green"), ""), 2);
  ASSERT_TRUE(WaitForCall("complete 0 " + server_.Url("/red")));
  ASSERT_TRUE(WaitForCall("complete 1 " + server_.Url("/amber")));
  ASSERT_TRUE(WaitForCall("complete 2 " + server_.Url("/green")));

  // Tab titles are clicked as a user clicks them; each switch shows that
  // tab's page, not the one shown before.
  const struct {
    int tab;
    uint32_t colour;
  } switches[] = {{1, kAmber}, {2, kGreen}, {0, kRed}};
  for (const auto& step : switches) {
    SCOPED_TRACE("tab " + std::to_string(step.tab));
    ClickTitle(step.tab);
    ASSERT_TRUE(RunMainLoopUntil([&] { return tabs->GetCurrentIndex() == step.tab; }));
    EXPECT_TRUE(WaitForPageShown(step.colour));
  }
  kit_screen::KeepScreenshot(window_->GetWindowRect(), "tab-browser.png");

  // A larger window lays the pages out anew: the shown one at once, a
  // hidden one when it is shown again.
  window_->ResizeClient(1180, 760);
  EXPECT_TRUE(WaitForPageShown(kRed));
  ClickTitle(2);
  ASSERT_TRUE(RunMainLoopUntil([&] { return tabs->GetCurrentIndex() == 2; }));
  EXPECT_TRUE(WaitForPageShown(kGreen));
  ClickTitle(0);
  ASSERT_TRUE(RunMainLoopUntil([&] { return tabs->GetCurrentIndex() == 0; }));
  EXPECT_TRUE(WaitForPageShown(kRed));

  // A real click on the link inside the shown page navigates its tab.
  listener_->calls.clear();
  ClickInBrowserArea(120, 60);
  ASSERT_TRUE(WaitForCall("complete 0 " + server_.Url("/blue")));
  EXPECT_EQ(listener_->calls.front(), "navigate 0 " + server_.Url("/blue"));
  EXPECT_EQ(tabs->GetTabBrowserControl(0)->url(), server_.Url("/blue"));
  EXPECT_TRUE(WaitForPageShown(kBlue));
  EXPECT_EQ(tabs->GetTabCount(), 3);

  // A whole-page picture lays the page out at its whole size for a moment;
  // then the tab goes on at the browser area's size.
  std::unique_ptr<image::Bitmap> picture = tabs->CaptureWholePage();
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->height(), 2000);
  ClickInBrowserArea(120, 60);
  ASSERT_TRUE(WaitForCall("complete 0 " + server_.Url("/red")));
  EXPECT_TRUE(WaitForPageShown(kRed));
}

// A whole-page picture lays the page out at its own size for a moment; a
// screencast picture drawn meanwhile may be the last one the browser sends
// for a page that does not change. The window still shows the page.
TEST_F(TabBrowserOnScreen, APictureOfAnotherLayoutIsFollowedByOneOfTheShownPage) {
  constexpr uint32_t kGreen = 0x1E8E3E;
  server_.Page("/short", Page("短页", "#1E8E3E", "/short"));
  server_.Start();
  TabBrowser* tabs = window_->tabs();
  ASSERT_EQ(tabs->AddBrowserTab(server_.Url("/short"), ""), 0);
  ASSERT_TRUE(WaitForCall("complete 0 " + server_.Url("/short")));
  ASSERT_TRUE(WaitForPageShown(kGreen));
  ASSERT_NE(tabs->CaptureWholePage(), nullptr);
  kit_screen::Settle();

  WebBrowser* control = tabs->GetTabWebBrowser(0);
  const int shown = control->GetFrameCount();
  const DuiLib::SIZE viewport = control->GetViewportSize();
  browser::ScreencastFrame stale;
  stale.image = image::EncodePng(image::Bitmap(viewport.cx - 16, viewport.cy / 2, image::PixelFormat::kRgb)).value();
  control->OnPageScreencastFrame(stale);
  EXPECT_TRUE(RunMainLoopUntil([&] { return control->GetFrameCount() > shown; }, std::chrono::seconds(10)))
      << "no picture of the shown page followed";
  EXPECT_TRUE(WaitForPageShown(kGreen));
}

}  // namespace
}  // namespace capture
