// The threshold table dialog on screen: cells edited in place through its
// editor, against "config.ini" on disk afterwards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/dialog_support.h"
#include "app/dui_message_box.h"
#include "app/frame_page_fill.h"
#include "app/fixed_dialog_test_support.h"
#include "app/message_box_answerer_test_support.h"
#include "capture/settings_store.h"
#include "kit/list_header_ui.h"
#include "kit/on_screen/screen_fixture.h"
#include "platform/ini_file.h"

namespace {

using namespace DuiLib;

using app_testing::kDialogStillOpen;
using app_testing::SettingsFileText;

// What the settings file holds for one of the thresholds.
std::string Stored(std::string_view key) { return app_testing::StoredSetting("pageperformance", key); }

class ThresholdDialog : public ::testing::Test {
 protected:

  // Runs the dialog; `act` runs once it is shown, then the test closes it
  // when it is still open.
  UINT Drive(const std::function<void()>& act) {
    // Once shown and laid out: the cells have their places.
    kit_screen::When([&] { return dialog_.IsWindowVisible() && CellCentre(0, 0).x > 0; },
                     [&] {
                       act();
                       dialog_.Close(kDialogStillOpen);
                     });
    return app::RunFixedDialog(dialog_, 0);
  }
  CControlUI* Control(std::string_view name) { return dialog_.GetPaintManager().FindControl(name); }
  // The client point in the middle of a cell.
  POINT CellCentre(int row, int column) {
    auto* list = static_cast<CListUI*>(Control("domainlist")->GetInterface("List"));
    const RECT& col = list->GetHeader()->GetItemAt(column)->GetPos();
    const RECT& line = list->GetItemAt(row)->GetPos();
    return POINT{(col.left + col.right) / 2, (line.top + line.bottom) / 2};
  }
  // Types into a cell as a user does: a double click on it, the text, then
  // a click elsewhere in the dialog, which takes the focus from the editor.
  void TypeIntoCell(int row, int column, std::string_view text) {
    const POINT at = CellCentre(row, column);
    dialog_.SendMessage(WM_LBUTTONDBLCLK, 0, MakePointParam(at));
    Control("common_text")->SetText(text);
    dialog_.SendMessage(WM_LBUTTONDOWN, 0, MakePointParam(POINT{5, 5}));
  }

  app::CFramePageFill dialog_;
  app_testing::MessageBoxAnswerer boxes_;
};

TEST_F(ThresholdDialog, CellsAreEditedInPlaceAndOutOfOrderOrNonNumericTextIsRefusedWithItsBox) {
  const std::string before = SettingsFileText();
  std::vector<std::string> cells;
  bool editor_on_name = true;
  const UINT closed = Drive([&] {
    TypeIntoCell(0, 3, "90");        // 120 > 90 > 50
    cells.push_back(dialog_.GetTable().Cell(0, 3));
    TypeIntoCell(0, 4, "130");       // not below 90
    cells.push_back(dialog_.GetTable().Cell(0, 4));
    TypeIntoCell(4, 6, "1500");      // above 350
    TypeIntoCell(4, 5, "-1");
    cells.push_back(dialog_.GetTable().Cell(4, 5));
    TypeIntoCell(2, 7, "%s%s%s%n");
    cells.push_back(dialog_.GetTable().Cell(2, 7));
    Control("common_text")->SetVisible(false);
    dialog_.SendMessage(WM_LBUTTONDBLCLK, 0, MakePointParam(CellCentre(1, 0)));
    editor_on_name = Control("common_text")->IsVisible();
    kit_screen::Settle();
    kit_screen::KeepScreenshot(dialog_.GetWindowRect(), "dialog-thresholds.png");
  });
  EXPECT_EQ(closed, kDialogStillOpen);
  EXPECT_EQ(cells, (std::vector<std::string>{"90", "50", "350", "5"}));
  EXPECT_EQ(dialog_.GetTable().Cell(4, 6), "1500");
  EXPECT_EQ(boxes_.texts(), (std::vector<std::string>{"数值必须介于两者之间！", "请输入不小于0的整数！", "请输入不小于0的整数！"}));
  EXPECT_FALSE(editor_on_name);
  EXPECT_EQ(SettingsFileText(), before);  // an edit stores nothing
}

TEST_F(ThresholdDialog, AWrongWeightSumIsRefusedAtOkAndDroppedSilentlyAtCancel) {
  const std::string before = SettingsFileText();
  UINT closed = Drive([&] {
    TypeIntoCell(0, 7, "6");
    Control("ok")->Activate();
    kit_screen::Settle();
    Control("cancle")->Activate();
  });
  EXPECT_EQ(closed, 1u);
  EXPECT_EQ(boxes_.texts(), std::vector<std::string>{"权值总和必须为100！"});
  EXPECT_EQ(SettingsFileText(), before);
}

TEST_F(ThresholdDialog, OkStoresEditedRowsAsPlainDecimalsAndDefaultRestoresThemAtOnce) {
  UINT closed = Drive([&] {
    TypeIntoCell(0, 3, " 90 KB");
    TypeIntoCell(0, 7, "4");
    TypeIntoCell(1, 7, "6");
    Control("ok")->Activate();
  });
  EXPECT_EQ(closed, 1u);
  EXPECT_TRUE(boxes_.texts().empty());
  EXPECT_EQ(Stored("downloadspeed"), ">120>90>50>30>0>4");
  EXPECT_EQ(Stored("basedocdownloadspeed"), ">180>120>80>50>0>6");
  EXPECT_EQ(capture::GetSettingsStore().thresholds[0].values[1], 90u);

  app::CFramePageFill again;
  kit_screen::When([&] { return again.IsWindowVisible(); },
                   [&] {
                     again.GetPaintManager().FindControl("default")->Activate();
                     again.SendMessage(WM_KEYDOWN, VK_ESCAPE, 0);
                   });
  app::RunFixedDialog(again, 0);
  EXPECT_EQ(Stored("downloadspeed"), ">120>80>50>30>0>5");
  EXPECT_EQ(Stored("firstscreentime"), "<1<3<4<5<8<8");
}

}  // namespace
