// The data pane in the program's own layout on a real display: opening a
// data file (twice: the second time only says so), the pane's context
// menu, and a picture of the pane with rows for a person to look at.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/data_list_wnd.h"
#include "app/data_pane_test_support.h"
#include "app/file_chooser_test_support.h"
#include "app/menu_state.h"
#include "app/skin_window_test_support.h"
#include "capture/settings_store.h"
#include "kit/container_ui.h"
#include "kit/file_dialog.h"
#include "kit/menu_wnd.h"
#include "platform/folders.h"
#include "testing/message_box_recorder.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using app_testing::AnswerFileChooserWith;
using app_testing::Item;
using app_testing::Page;
using app_testing::SolidPicture;
using capture::kBrowsingData;
using capture::kScriptData;
using kit_screen::RunUntil;

class DataPaneOnScreen : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { app_testing::UseProgramSkin(); }
  void SetUp() override {
    window_.on_notify = [this](DuiLib::TNotifyUI& msg) {
      // The window reports notifications for its whole layout; this filter passes on just those
      // marked as belonging to the pane's virtual window.
      if (msg.sVirtualWnd == "DataWnd") pane_.NotifyPump(msg);
    };
    ASSERT_TRUE(window_.Open());
    // The handle is there only once the window is open, and the host must have it before a test
    // opens a context menu.
    host_.window = window_.GetHWND();
    ASSERT_TRUE(pane_.Init(&window_.GetPaintManager()));
    folder_ = platform::PrivateTempFolder() / "pane";
    fs::create_directories(folder_);
  }
  void TearDown() override {
    // The hook outlives the fixture, so clearing it keeps one test's prepared answer from reaching
    // another test's file dialog.
    DuiLib::SetFileDialogHookForTesting(nullptr);
    DuiLib::CMenuWnd::CloseAllMenus();
    // Waits for the root menu to be gone before the window beneath it is destroyed.
    RunUntil([] { return DuiLib::CMenuWnd::GetOpenRootMenu() == 0; });
    window_.DestroyWindow();
  }
  // Both indexes must exist: neither the row nor its cast to a container is checked.
  DuiLib::CControlUI* Child(int row, int child) {
    return static_cast<DuiLib::CContainerUI*>(pane_.GetList()->GetItemAt(row))->GetItemAt(child);
  }
  DuiLib::POINT ScreenCentreOf(DuiLib::CControlUI* control) {
    const DuiLib::RECT& rc = control->GetPos();
    // Control positions are in client coordinates, so a control from x 10 to 30 has its centre at
    // client x 20 before the conversion to screen coordinates.
    return window_.ClientToScreen({(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2});
  }

  app_testing::SkinWindow window_;
  capture::DataControlCenter hub_;
  app_testing::RecordingCharts charts_;
  app_testing::RecordingPaneHost host_;
  // Declared after the hub, charts and host it is constructed with, so it is destroyed before
  // them.
  DataListWnd pane_{hub_, charts_, host_};
  fs::path folder_;
};

TEST_F(DataPaneOnScreen, OpeningAFileThatIsLoadedAlreadyOnlySaysSoAndSelectsIt) {
  testing_support::MessageBoxRecorder boxes;
  hub_.AppendDataItem(Item(kBrowsingData, "http://a.example/", {Page("http://a.example/")}));
  pane_.ShowHistoryData();
  // The item was made in memory; saving it is what ties it to a.lxr, so opening that file later
  // counts as opening loaded data.
  ASSERT_TRUE(pane_.SaveDataItem(0, "a.lxr", folder_));
  fs::copy_file(folder_ / "a.lxr", folder_ / "b.lxr");
  // The link names the same file as a.lxr, while b.lxr has equal content but is a separate file.
  // Together they show that neither the name nor the content decides what counts as loaded.
  fs::create_symlink(folder_ / "a.lxr", folder_ / "same_as_a.lxr");

  AnswerFileChooserWith(folder_ / "same_as_a.lxr");  // another name of a loaded file
  EXPECT_FALSE(pane_.OpenDataFile());
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text, "数据已经加载。");
  EXPECT_EQ(boxes.boxes()[0].caption, "衡岚页面分析专家");
  // 0x40 asks for the information icon, and its low four bits are 0, so the box has no Cancel
  // button.
  EXPECT_EQ(boxes.boxes()[0].flags, 0x40u);
  EXPECT_EQ(pane_.FindSelectedDataItem(), 0);
  EXPECT_EQ(pane_.GetList()->GetCount(), 1);

  AnswerFileChooserWith(folder_ / "b.lxr");  // a copy is another file: it loads
  // Drops the calls recorded so far, so the last call checked below comes from this opening.
  charts_.calls.clear();
  EXPECT_TRUE(pane_.OpenDataFile());
  EXPECT_EQ(pane_.GetList()->GetCount(), 2);
  EXPECT_EQ(pane_.FindSelectedDataItem(), 1);
  EXPECT_EQ(charts_.calls.back(), "page_end");
  // Still the one box from the first attempt: a file that loads is not announced.
  EXPECT_EQ(boxes.boxes().size(), 1u);

  AnswerFileChooserWith(folder_ / "b.lxr");
  EXPECT_FALSE(pane_.OpenDataFile());
  EXPECT_EQ(boxes.boxes().size(), 2u);
  EXPECT_EQ(pane_.GetList()->GetCount(), 2);
}

TEST_F(DataPaneOnScreen, TheContextMenuOpensAtThePointerOverThePageItSelects) {
  hub_.AppendDataItem(Item(kBrowsingData, "http://a.example/", {Page("http://a.example/")}));
  hub_.AppendDataItem(Item(kBrowsingData, "http://b.example/", {Page("http://b.example/")}));
  pane_.ShowHistoryData();
  // Rows need their positions before the centre of one can be computed for the pointer.
  window_.GetPaintManager().UpdateLayout();
  const DuiLib::POINT at = ScreenCentreOf(Child(1, 0));
  // Button 3 is the right button. The click goes through the display, so the menu is awaited below
  // instead of being expected at once.
  kit_screen::Xdotool({"mousemove", std::to_string(at.x), std::to_string(at.y), "click", "3"});
  ASSERT_TRUE(RunUntil([] { return DuiLib::CMenuWnd::GetOpenRootMenu() != 0; }));
  kit_screen::Settle();
  EXPECT_EQ(pane_.FindSelectedDataItem(), 1);
  auto* menu = static_cast<DuiLib::CMenuWnd*>(DuiLib::CWindowWnd::FromHandle(DuiLib::CMenuWnd::GetOpenRootMenu()));
  // The menu's left edge is one pixel left of the pointer: a click at x 200 puts it at 199. The
  // top edge matches the pointer exactly.
  EXPECT_EQ(menu->GetWindowRect().left, at.x - 1);
  EXPECT_EQ(menu->GetWindowRect().top, at.y);
  DuiLib::CMenuElementUI* remove = menu->FindMenuElementById(40028);
  ASSERT_NE(remove, nullptr);
  const DuiLib::RECT& rc = remove->GetPos();
  kit_screen::ClickAt(menu->ClientToScreen({(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2}));
  ASSERT_TRUE(RunUntil([] { return DuiLib::CMenuWnd::GetOpenRootMenu() == 0; }));
  kit_screen::Settle();
  // The recording host just logs the id, so nothing is removed here; the test ends at the command
  // reaching the main window.
  EXPECT_EQ(host_.calls.back(), "command 40028");
}

TEST_F(DataPaneOnScreen, RowsShowTheirPicturesInThePane) {
  const char* sites[] = {"http://news.example/", "http://shop.example/", "http://mail.example/"};
  const uint8_t colours[][3] = {{70, 130, 180}, {200, 120, 60}, {90, 160, 90}, {170, 90, 160}, {220, 200, 80}};
  for (int i = 0; i < 3; ++i) {
    const std::string picture = SolidPicture(folder_ / ("site" + std::to_string(i) + ".png"), colours[i][0],
                                             colours[i][1], colours[i][2]);
    hub_.AppendDataItem(Item(kBrowsingData, sites[i], {Page(sites[i], {}, picture)}));
  }
  std::vector<std::shared_ptr<capture::PageElement2>> steps;
  for (int i = 0; i < 3; ++i) {
    // Steps take colours 2 to 4 and sites 0 to 2, so the third site and the first step share a
    // colour.
    steps.push_back(Page("http://login.example/" + std::to_string(i), {},
                         SolidPicture(folder_ / ("step" + std::to_string(i) + ".png"), colours[i + 2][0],
                                      colours[i + 2][1], colours[i + 2][2])));
  }
  hub_.AppendDataItem(Item(kScriptData, "/home/user/scripts/login.ksx", steps));
  pane_.ShowHistoryData();
  pane_.SelectDataItem(0, 1);
  pane_.HighlightItemRow(1);
  window_.GetPaintManager().NeedUpdate();
  kit_screen::Settle();
  // The count is taken before the invalidation, so the wait below ends on a paint that came after
  // it.
  const int paints = window_.paints;
  const DuiLib::RECT area = window_.GetWindowRect();
  window_.GetPaintManager().Invalidate({0, 0, area.right - area.left, area.bottom - area.top});
  RunUntil([&] { return window_.paints > paints; });
  kit_screen::Settle();
  // The row's picture is on the screen: the middle of the first row's
  // option shows the first site's colour.
  const DuiLib::POINT middle = ScreenCentreOf(Child(0, 0));
  // 0x4682B4 is 70, 130, 180, the first entry of the colours. The picture is a single colour, so
  // scaling it leaves the sampled pixel unchanged.
  EXPECT_EQ(kit_screen::ScreenPixel(middle.x, middle.y - 10), 0x4682B4u);
  // The picture is written only when the variable names a folder, and the test's result does not
  // depend on how it looks.
  if (const char* shots = std::getenv("APP_SCREENSHOTS")) {
    const DuiLib::RECT& pane = window_.Find<DuiLib::CControlUI>("DataModule")->GetPos();
    const DuiLib::POINT top_left = window_.ClientToScreen({pane.left, pane.top});
    kit_screen::SaveScreenshot({top_left.x, top_left.y, top_left.x + 420, top_left.y + 640},
                               std::string(shots) + "/datapane.png");
  }
}

}  // namespace
}  // namespace app
