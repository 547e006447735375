// The settings dialogs on screen, driven through their controls, against
// "config.ini" on disk afterwards.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "app/dialog_support.h"
#include "app/dui_message_box.h"
#include "app/first_screen_setup.h"
#include "app/frame_explorer_time_out.h"
#include "app/frame_forbidden_pop_win.h"
#include "app/frame_page_struct.h"
#include "app/frame_set_path.h"
#include "app/fixed_dialog_test_support.h"
#include "app/message_box_answerer_test_support.h"
#include "capture/settings_store.h"
#include "kit/edit_ui.h"
#include "kit/on_screen/screen_fixture.h"
#include "platform/ini_file.h"
#include "platform/text.h"
#include "testing/message_box_recorder.h"

namespace {

using namespace DuiLib;

using app_testing::DialogControl;
using app_testing::kDialogStillOpen;
using app_testing::SettingsFileText;
using app_testing::StoredSetting;

// What a dialog run left: its close value (kDialogStillOpen when the test
// had to close it) and the texts of the message boxes it showed, each
// answered OK.
struct DialogRun {
  UINT closed = 0;
  std::vector<std::string> boxes;
};

// Runs `dialog` modally; `act` runs once it is shown; every box it opens is
// read and answered with OK, as a user would.
DialogRun RunAnsweringBoxes(app::FixedWindow& dialog, const std::function<void(app::FixedWindow&)>& act) {
  DialogRun run;
  // Created before the dialog runs, because boxes open inside the modal call and would block it if
  // nobody answered. The texts are read only after the run.
  app_testing::MessageBoxAnswerer answerer;
  run.closed = app_testing::RunDialogWhileShown(dialog, act);
  run.boxes = answerer.texts();
  return run;
}

// Replaces the edit's whole text in one go; no key presses are involved.
void Type(app::FixedWindow& dialog, std::string_view edit, std::string_view text) {
  DialogControl(dialog, edit)->SetText(text);
}
// Activates the control directly, so the mouse position plays no part.
void Press(app::FixedWindow& dialog, std::string_view button) { DialogControl(dialog, button)->Activate(); }

// Saves a picture of the dialog for a person to look at.
void Keep(app::FixedWindow& dialog, const std::string& name) {
  kit_screen::Settle();
  kit_screen::KeepScreenshot(dialog.GetWindowRect(), "dialog-" + name + ".png");
}

// A typed value, and what "ok" makes of it: stored (the file's text) or
// refused (a box with this text, the dialog open, the file unchanged).
struct TypedCase {
  const char* typed;
  const char* stored;  // null: refused
};

// Runs each case on a new dialog from `make`, which hands over ownership. The file carries over
// from case to case, so a refused value is compared with whatever the cases before it stored.
void ExpectTyped(const std::function<app::FixedWindow*()>& make, const char* edit, const char* key,
                 const char* refusal, std::initializer_list<TypedCase> cases) {
  for (const TypedCase& c : cases) {
    std::unique_ptr<app::FixedWindow> dialog(make());
    // The whole file is compared, so a refusal that changed some other setting would be noticed
    // too.
    const std::string before = SettingsFileText();
    const DialogRun run = RunAnsweringBoxes(*dialog, [&](app::FixedWindow& d) {
      Type(d, edit, c.typed);
      Press(d, "ok");
    });
    if (c.stored != nullptr) {
      EXPECT_EQ(run.closed, 1u) << c.typed;
      EXPECT_TRUE(run.boxes.empty()) << c.typed;
      EXPECT_EQ(StoredSetting("general", key), c.stored) << c.typed;
    } else {
      // After a refusal the dialog stays open, so the helper has to close it and reports
      // kDialogStillOpen.
      EXPECT_EQ(run.closed, kDialogStillOpen) << c.typed;
      EXPECT_EQ(run.boxes, std::vector<std::string>{refusal}) << c.typed;
      EXPECT_EQ(SettingsFileText(), before) << c.typed;
    }
  }
}

TEST(SettingsDialogs, TimeoutIsStoredFrom15To60AndRefusedOutsideWithNumbersReadAsAtoiSaturated) {
  // 14 and 61 lie just outside the range, 15 and 60 on its ends. "abc" and the empty text read as
  // 0, and " 30x" as 30. 4294967311 is 2^32 + 15 and would pass as 15 if it wrapped to 32 bits;
  // saturated it becomes the largest int and is refused. -4294967281 would also wrap to 15, but
  // saturates to the smallest int.
  ExpectTyped([] { return new app::CFrameExplorerTimeOut; }, "time_show", "timeout", "超时设置不能低于15秒且不能大于60。",
              {{"14", nullptr}, {"61", nullptr}, {"abc", nullptr}, {"", nullptr}, {"15", "15"}, {"60", "60"},
               {" 30x", "30"}, {"4294967311", nullptr}, {"-4294967281", nullptr}, {"+45", "45"}});
}

TEST(SettingsDialogs, TimeoutResetShowsSixtyWithoutStoringAndCancelStoresNothing) {
  // 20 is allowed and differs from the reset value 60, so the two texts read below cannot be
  // confused.
  capture::GetSettingsStore().SetLoadTimeout(20);
  const std::string before = SettingsFileText();
  app::CFrameExplorerTimeOut dialog;
  std::string shown_at_start, shown_after_reset;
  const DialogRun run = RunAnsweringBoxes(dialog, [&](app::FixedWindow& d) {
    shown_at_start = DialogControl(d, "time_show")->GetText();
    Keep(d, "timeout");
    Press(d, "reset");
    shown_after_reset = DialogControl(d, "time_show")->GetText();
    // Control names must match the layout's spelling: this dialog has "cancle", the rule weights
    // dialog "cancel".
    Press(d, "cancle");
  });
  EXPECT_EQ(shown_at_start, "20");
  EXPECT_EQ(shown_after_reset, "60");
  // Cancel closes with 1 just as OK does, so the proof that nothing was stored is the unchanged
  // file.
  EXPECT_EQ(run.closed, 1u);
  EXPECT_EQ(SettingsFileText(), before);
}

TEST(SettingsDialogs, FirstScreenHeightOf300OrMoreIsStoredAndASmallerOneRefusedWithItsTextSelected) {
  // There is a lower limit only. 299 is refused and 300 stored; "768px" is read up to the first
  // letter. 99999999999 does not fit an int, so it saturates to 2147483647 and is stored as that.
  ExpectTyped([] { return new app::FirstScreenSetup; }, "firstheight", "firstheight", "首屏高度设置不能小于300。",
              {{"299", nullptr}, {"", nullptr}, {"-5000", nullptr}, {"300", "300"}, {"768px", "768"},
               {"99999999999", "2147483647"}});
  app::FirstScreenSetup dialog;
  bool focused = false;
  RunAnsweringBoxes(dialog, [&](app::FixedWindow& d) {
    Type(d, "firstheight", "299");
    Press(d, "ok");
    // Compared inside the callback, while the dialog and its controls still exist.
    focused = d.GetPaintManager().GetFocus() == DialogControl(d, "firstheight");
  });
  EXPECT_TRUE(focused);
}

TEST(SettingsDialogs, FirstScreenResetWrites600AtOnceEvenWhenTheDialogIsThenCancelled) {
  // Starts from a value other than 600, so the check at the end can only pass if reset wrote to
  // the file.
  capture::GetSettingsStore().SetFirstHeight(900);
  app::FirstScreenSetup dialog;
  RunAnsweringBoxes(dialog, [&](app::FixedWindow& d) {
    Keep(d, "first-screen");
    Press(d, "reset");
    Press(d, "cancle");
  });
  // Differs from the timeout dialog, whose reset changes only the text on screen.
  EXPECT_EQ(StoredSetting("general", "firstheight"), "600");
}

TEST(SettingsDialogs, RestrictionBoxesForbidWhatTheyNameAndOkWritesAllFourFlags) {
  capture::SettingsStore& store = capture::GetSettingsStore();
  struct Case {
    bool ticked;
    const char* popupwindow;
    const char* jsenabled;
    const char* activex;
    const char* disablecache;
  };
  // A ticked box forbids something, so three settings that allow become "0" while disablecache,
  // which forbids by itself, becomes "1". The second case is the exact reverse.
  for (const Case& c : {Case{true, "0", "0", "0", "1"}, Case{false, "1", "1", "1", "0"}}) {
    // The store starts as the opposite of what will be chosen. With ticked true, everything is
    // allowed and the boxes come up empty, so OK has to change all four values.
    store.SetPopupWindow(c.ticked ? 1 : 0);
    store.SetJsEnabled(c.ticked ? 1 : 0);
    store.SetActiveX(c.ticked ? 1 : 0);
    store.SetDisableCache(c.ticked ? 0 : 1);
    app::CFrameForbiddenPopWin dialog;
    std::vector<bool> shown;
    RunAnsweringBoxes(dialog, [&](app::FixedWindow& d) {
      for (const char* name : {"popwindow", "jsenabled", "activexwindow", "diablecache"}) {
        auto* box = static_cast<CCheckBoxUI*>(DialogControl(d, name)->GetInterface("CheckBox"));
        shown.push_back(box->GetCheck());  // the stored state, inverted
        box->SetCheck(c.ticked);
      }
      if (c.ticked) Keep(d, "restrictions");
      Press(d, "ok");
    });
    // All four boxes must have shown the same state before the test set them, the reverse of
    // c.ticked.
    EXPECT_EQ(shown, std::vector<bool>(4, !c.ticked));
    EXPECT_EQ(StoredSetting("general", "popupwindow"), c.popupwindow);
    EXPECT_EQ(StoredSetting("general", "jsenabled"), c.jsenabled);
    EXPECT_EQ(StoredSetting("general", "activex"), c.activex);
    EXPECT_EQ(StoredSetting("general", "disablecache"), c.disablecache);
  }
}

TEST(SettingsDialogs, DataFolderIsStoredWholeAndAnEmptyOrTooLongOneIsRefusedWithTheFileUnchanged) {
  capture::SettingsStore& store = capture::GetSettingsStore();
  ASSERT_TRUE(store.SetDataPath("/tmp/stored/"));
  // The two lengths lie on either side of the limit: 259 characters are stored whole, 260 are
  // refused.
  const std::string longest(259, 'a');
  const std::string too_long(260, 'a');
  struct Case {
    std::string typed;
    std::string box;       // empty: stored
    std::string shown;     // the edit's text after a refusal
  };
  // The refusals differ in what the edit shows next. After an empty entry the stored folder comes
  // back, while a path that is too long stays as typed so that it can be shortened.
  for (const Case& c : {Case{"", "路径设置不能为空！", "/tmp/stored/"}, Case{too_long, "路径过长，不能超过259个字符！", too_long},
                        Case{longest, "", ""}, Case{"/tmp/new folder/数据/", "", ""}}) {
    const std::string before = SettingsFileText();
    // A copy, because OK may change the store's own string during the run.
    const std::string stored_before = store.defdatapath;
    app::CFrameSetPath dialog;
    std::string shown;
    const DialogRun run = RunAnsweringBoxes(dialog, [&](app::FixedWindow& d) {
      if (c.typed.empty()) Keep(d, "data-folder");
      Type(d, "defPath", c.typed);
      Press(d, "ok");
      shown = DialogControl(d, "defPath")->GetText();
    });
    if (c.box.empty()) {
      EXPECT_EQ(run.closed, 1u);
      EXPECT_EQ(StoredSetting("general", "defdatapath"), c.typed);
      // The running store must agree with the file, so both are checked after a success and after
      // a refusal.
      EXPECT_EQ(store.defdatapath, c.typed);
    } else {
      EXPECT_EQ(run.closed, kDialogStillOpen);
      EXPECT_EQ(run.boxes, std::vector<std::string>{c.box});
      EXPECT_EQ(shown, c.shown);
      EXPECT_EQ(SettingsFileText(), before);
      EXPECT_EQ(store.defdatapath, stored_before);
    }
    // Puts the starting folder back after every case, whatever it stored, so the cases do not
    // depend on their order.
    ASSERT_TRUE(store.SetDataPath("/tmp/stored/"));
  }
}

TEST(SettingsDialogs, RuleWeightsAreStoredOnlyWhenTheySumTo100InSixtyFourBits) {
  // The two arrays run in parallel: the edit names[i] is stored under keys[i]. Names are spelled
  // as the layout has them, so "gizpText" goes with the key "gziptext". Changing the order of one
  // array means changing the other and the typed columns.
  const char* names[] = {"keepAlive", "gizpText", "compressImage", "cacheStatic", "combineJsCss",
                         "minifyJs",  "cookies",  "noEtags",       "useCDN"};
  const char* keys[] = {"keepalive", "gziptext", "compressimage", "cachestatic", "combinejscss",
                        "minifyjs",  "cookies",  "noetags",       "usecdn"};
  struct Case {
    std::vector<std::string> typed;
    const char* button;
    UINT closed;
    bool stored;
  };
  const std::string max = std::to_string(INT_MAX);
  const std::string min = std::to_string(INT_MIN);
  // Eight tens and 19 make 99, which is refused; with 20 they make 100. The mixed row also gives
  // 100: -5 + 30 + 20 + 20 + 5 + 10 + 5 + 5 + 10, with "10x" read as 10. Twice the largest int
  // plus 2 is 2^32, so with the last 100 a 32-bit sum would wrap to 100. The last row is 2^32 +
  // 100, which saturates when read and so is not 100 either.
  const std::vector<Case> cases = {
      {{"10", "10", "10", "10", "10", "10", "10", "10", "19"}, "ok", kDialogStillOpen, false},      // 99
      {{"10", "10", "10", "10", "10", "10", "10", "10", "20"}, "apply", kDialogStillOpen, true},    // stays open
      {{"-5", "30", "20", "20", "5", "10", "5", "5", "10x"}, "ok", 1, true},                   // negative kept
      // These wrap to 100 in 32 bits.
      {{max, max, "2", "0", "0", "0", "0", "0", "100"}, "ok", kDialogStillOpen, false},
      {{min, min, "100", "0", "0", "0", "0", "0", "0"}, "ok", kDialogStillOpen, false},
      {{"4294967396", "0", "0", "0", "0", "0", "0", "0", "0"}, "ok", kDialogStillOpen, false},
  };
  for (const Case& c : cases) {
    const std::string before = SettingsFileText();
    app::CFramePageStruct dialog;
    const DialogRun run = RunAnsweringBoxes(dialog, [&](app::FixedWindow& d) {
      for (size_t i = 0; i < 9; ++i) Type(d, names[i], c.typed[i]);
      Press(d, c.button);
    });
    // The close value and the storing are checked apart, because "apply" stores the weights and
    // still leaves the dialog open.
    EXPECT_EQ(run.closed, c.closed) << c.typed[0];
    if (c.stored) {
      EXPECT_TRUE(run.boxes.empty());
      for (size_t i = 0; i < 9; ++i) {
        // The file holds the number that was read, not the typed text, so "10x" must appear as
        // "10".
        EXPECT_EQ(StoredSetting("pagestructweight", keys[i]), std::to_string(platform::ParseIntLikeAtoi(c.typed[i])));
      }
    } else {
      EXPECT_EQ(run.boxes, std::vector<std::string>{"权值总和必须为100！"}) << c.typed[0];
      // One bad sum must keep all nine weights out of the file, not just some of them.
      EXPECT_EQ(SettingsFileText(), before) << c.typed[0];
    }
  }
}

TEST(SettingsDialogs, RuleWeightDefaultsAreWrittenAtOnceEvenWhenTheDialogIsThenCancelled) {
  // Set away from the default 9, so the checks below show that the button really wrote the value.
  capture::GetSettingsStore().SetRuleWeight(capture::RuleWeight::kKeepAlive, 50);
  app::CFramePageStruct dialog;
  std::string shown;
  RunAnsweringBoxes(dialog, [&](app::FixedWindow& d) {
    Press(d, "default");
    shown = DialogControl(d, "keepAlive")->GetText();
    Keep(d, "rule-weights");
    // The defaults were already written when "default" was pressed, so cancelling does not bring
    // the 50 back.
    Press(d, "cancel");
  });
  EXPECT_EQ(shown, "9");
  EXPECT_EQ(StoredSetting("pagestructweight", "keepalive"), "9");
  EXPECT_EQ(StoredSetting("pagestructweight", "gziptext"), "20");
  EXPECT_EQ(StoredSetting("pagestructweight", "usecdn"), "8");
}

// A dialog whose layout is missing from the skin.
class BrokenDialog : public app::FixedWindow {
 protected:
  // The test looks for a window of this class afterwards, so the two names must stay the same.
  std::string_view GetWindowClassName() const override { return "UIMainFrame"; }
  std::string GetSkinFolder() override { return "UI\\"; }
  std::string GetSkinFile() override { return "NoSuchLayout.xml"; }
};

TEST(SettingsDialogs, ADialogWhoseLayoutCannotBeBuiltSaysSoAndReturnsLeavingNoWindow) {
  // Created before the run so that it catches the failure message. No callback is needed, since
  // the dialog never gets as far as being shown.
  testing_support::MessageBoxRecorder recorder;
  BrokenDialog dialog;
  // A failed layout comes back as IDCANCEL, which differs from the 1 that the dialogs' own buttons
  // close with.
  EXPECT_EQ(app::RunFixedDialog(dialog, 0), static_cast<UINT>(IDCANCEL));
  ASSERT_EQ(recorder.boxes().size(), 1u);
  EXPECT_EQ(recorder.boxes()[0].text, "加载资源文件失败");
  // Neither the dialog's window nor one of the class "Shadow" may remain after the failure.
  EXPECT_EQ(platform::FindLocalWindow("UIMainFrame", ""), 0u);
  EXPECT_EQ(platform::FindLocalWindow("Shadow", ""), 0u);
}

}  // namespace
