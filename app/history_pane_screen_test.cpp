// The history pane in a window made from the program's own main layout, on
// the private X server: first start, a visit of a page served on 127.0.0.1
// whose site icon arrives from the same server, and what the screen shows.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "app/control_test_support.h"
#include "app/custom_controls.h"
#include "app/fake_main_window.h"
#include "app/history_button_ui.h"
#include "app/icon_test_support.h"
#include "app/view_wnd.h"
#include "browser/testing/browser_fixture.h"
#include "kit/on_screen/screen_fixture.h"

namespace app {
namespace {

using kit_screen::RunUntil;

class MainLayoutWindow : public kit_screen::RecordingWindow {
 public:
  MainLayoutWindow() : RecordingWindow("Skin.xml", "HistoryPaneTestWindow") {}
  // Tags go to CreateCustomControl with this window's paint manager, so the program's own controls
  // in the layout can be built.
  DuiLib::CControlUI* CreateControl(std::string_view tag) override { return CreateCustomControl(tag, &m_PaintManager); }
};

class HistoryPaneOnScreen : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { app_testing::UseProgramSkin(); }
  void SetUp() override {
    // Set before Create, so no refresh message can miss the counter. The message is only counted
    // here and redraws nothing; the count tells the test that the icon thread has finished.
    window_.on_message = [this](DuiLib::UINT msg, DuiLib::WPARAM, DuiLib::LPARAM, bool& handled) -> DuiLib::LRESULT {
      if (msg == WM_REFRESH_HISTORY) {
        ++refreshes_;
        handled = true;
      }
      return 0;
    };
    ASSERT_NE(window_.Create(0, "HistoryPaneTest", DuiLib::WS_OVERLAPPEDWINDOW | DuiLib::WS_VISIBLE, 0, 10, 10, 1280, 800), 0u);
    // Positions and screen pixels are read later, so the window must have painted once.
    ASSERT_TRUE(RunUntil([&] { return window_.paints > 0; }));
    main_window_.handle = window_.GetHWND();
  }
  void TearDown() override {
    // The pane goes first because InitViewWnd gave it the window's paint manager.
    pane_.reset();
    window_.DestroyWindow();
  }
  HistoryButtonUI* Button(int i) const { return pane_->GetHistoryButton(i); }
  DuiLib::POINT ThumbnailOnScreen(int i) {
    // The position is in client coordinates, and its middle is turned into a screen point. Left 20
    // and right 212 would give x 116 before the conversion.
    const DuiLib::RECT& rc = Button(i)->FindSubControl("CommonButton")->GetPos();
    return window_.ClientToScreen({(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2});
  }
  void Keep(const char* name) {
    // Without APP_SCREENSHOTS in the environment nothing is written.
    if (const char* folder = std::getenv("APP_SCREENSHOTS")) {
      kit_screen::SaveScreenshot(window_.GetWindowRect(), std::string(folder) + "/" + name);
    }
  }

  browser_testing::LocalServer server_;
  app_testing::FakeMainWindow main_window_;
  MainLayoutWindow window_;
  std::unique_ptr<ViewWnd> pane_;
  int refreshes_ = 0;
};

TEST_F(HistoryPaneOnScreen, AVisitShowsItsThumbnailFirstAndItsSiteIconArrivesAsASixteenPixelPng) {
  server_.Page("/page", "<html><head><title>本地测试页</title></head><body>page</body></html>");
  server_.http().Get("/favicon.ico", [](const httplib::Request&, httplib::Response& response) {
    // Served at 32 pixels a side, so the 16 expected below shows that the icon was scaled on its
    // way to the file.
    response.set_content(app_testing::IconFileOf(app_testing::SolidSquare(32, 0xE0, 0x60, 0x20)), "image/x-icon");
  });
  server_.Start();

  pane_ = std::make_unique<ViewWnd>();
  pane_->InitViewWnd(&window_.GetPaintManager());
  // First start: the two default entries.
  EXPECT_EQ(Button(0)->GetTitle(), "泓澈");
  EXPECT_EQ(Button(1)->GetTitle(), "衡岚");
  EXPECT_EQ(Button(2)->GetAddress(), "");

  const std::string thumbnail = pane_->GetHistoryFolder() + "/" + ViewWnd::MakeGuidFileName() + ".png";
  image::Bitmap picture(192, 120, image::PixelFormat::kRgb);
  // Three bytes a pixel, red first: 192 x 120 x 3 = 69120 bytes. Each pixel is 3A 7B D5, which the
  // screen check reads back as 0x3A7BD5.
  for (size_t i = 0; i < picture.size_bytes(); i += 3) picture.data()[i] = 0x3A, picture.data()[i + 1] = 0x7B, picture.data()[i + 2] = 0xD5;
  ASSERT_TRUE(image::SavePngFile(thumbnail, picture));
  const std::string address = server_.Url("/page");
  pane_->VisitPage(address, "本地测试页", thumbnail);
  const std::filesystem::path script = std::filesystem::path(pane_->GetHistoryFolder()) / "登录.ksx";
  std::ofstream(script) << "<transaction/>";
  pane_->AddScriptHistoryEntry(script.string(), "登录", "script_logo.png");
  pane_->RefreshHistoryButtons();
  // The script sits at button 4 although there are only three pages, so button 3 lies between the
  // two groups.
  EXPECT_EQ(Button(4)->GetTitle(), "登录");
  EXPECT_EQ(Button(4)->GetEntryType(), HistoryButtonUI::kScriptEntry);
  EXPECT_EQ(Button(0)->GetAddress(), address);
  // The visit took the first place and pushed both default entries down by one.
  EXPECT_EQ(Button(1)->GetTitle(), "泓澈");
  EXPECT_EQ(Button(2)->GetTitle(), "衡岚");

  // The icon thread posts to the main window once the icon is stored.
  ASSERT_TRUE(RunUntil([&] { return refreshes_ == 1; }));
  EXPECT_EQ(server_.CountRequests("/favicon.ico"), 1);
  // The icon file is named after the host, without the page's path.
  const std::filesystem::path icon = std::filesystem::path(pane_->GetHistoryFolder()) / "127.0.0.1.png";
  EXPECT_EQ(pane_->GetPageList()[0].FavIcon, icon.string());
  auto stored = image::LoadImageFile(icon);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->width(), 16);
  EXPECT_EQ(stored->height(), 16);

  // The thumbnail itself is on the screen, not a button image over it.
  EXPECT_TRUE(RunUntil([&] {
    // Worked out again on each poll, since the repaint with the new picture may come later than
    // the first look.
    const DuiLib::POINT at = ThumbnailOnScreen(0);
    return kit_screen::ScreenPixel(at.x, at.y) == 0x3A7BD5;
  }));
  Keep("historypane.png");
}

}  // namespace
}  // namespace app
