/*
 * Runs dialogs modally over an owner window and checks that the owner is disabled meanwhile,
 * enabled again afterwards, and that the closing value comes back from the loop. ShowModalGuarded
 * blocks the test, so whatever has to happen during a dialog is queued beforehand with When, whose
 * action runs from the main loop once the dialog has painted. What the action sees goes into
 * locals captured by reference, which the test checks after the loop returns. File choosers get
 * the same checks through a testing hook instead of When.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "kit/file_dialog.h"
#include "kit/on_screen/screen_fixture.h"

namespace {

using namespace DuiLib;
using kit_screen::ClickAt;
using kit_screen::RecordingWindow;
using kit_screen::RunUntil;
using kit_screen::When;
using kit_screen::Xdotool;

// A wide owner with a button along its top, outside any dialog centred on it.
const char* kOwnerXml = R"(<Window size="700,400"><VerticalLayout bkcolor="#FFF0F0F0">
    <Button name="ownerbtn" height="40" text="Owner" bkcolor="#FF8080FF"/><Control/>
  </VerticalLayout></Window>)";

// A dialog whose buttons close it with their own values.
class Dialog : public RecordingWindow {
 public:
  // Handles only the "ok" and "cancel" buttons. A click on "closebtn" and the Escape key are left
  // to the base class, so the tests see its own closing value for them.
  explicit Dialog(std::string class_name) : RecordingWindow(kit_screen::kDialogXml, std::move(class_name)) {
    on_notify = [this](TNotifyUI& msg) {
      if (msg.sType != DUI_MSGTYPE_CLICK) return;
      if (msg.pSender->GetName() == "ok") Close(7);
      if (msg.pSender->GetName() == "cancel") Close(IDCANCEL);
    };
  }
  // Created without WS_VISIBLE, so it can be centred before the modal loop shows it. A 300 by 200
  // dialog centred on the 700 by 400 owner spans 100 to 300 down, which leaves the owner's button
  // in the top 40 uncovered.
  bool Open(HWND owner) {
    if (Create(owner, "", WS_OVERLAPPEDWINDOW, WS_EX_TOOLWINDOW) == 0) return false;
    CenterWindow();
    return true;
  }
};

class Modal : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(owner_.Create(0, "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 100, 100, 700, 400), 0u);
    ASSERT_TRUE(RunUntil([&] { return owner_.paints > 0; }));
  }
  void TearDown() override { owner_.DestroyWindow(); }
  // Clicks the owner's button and reports whether the owner noticed.
  bool OwnerTakesClicks() {
    // Compares the number of notes, so a notification of whatever type counts as noticed. The
    // fixed wait is needed because a disabled owner gives no event to wait for.
    const size_t before = owner_.notes.size();
    ClickAt(owner_.ScreenCenterOf("ownerbtn"));
    kit_screen::Settle();
    return owner_.notes.size() != before;
  }

  RecordingWindow owner_{kOwnerXml, "Owner"};
};

TEST_F(Modal, TheOwnerIsDisabledUntilTheDialogReturnsItsClosingValueForEveryWayOfClosing) {
  struct Case {
    const char* how;
    UINT expected;
  };
  // Only "cancel" yields IDCANCEL, through the dialog's own handler; Escape and the close box both
  // yield IDOK.
  for (const Case& c : {Case{"ok", 7}, Case{"cancel", IDCANCEL}, Case{"Escape", IDOK}, Case{"closebtn", IDOK}}) {
    Dialog dialog("Dialog");
    ASSERT_TRUE(dialog.Open(owner_.GetHWND()));
    // Both flags start at the value the test rejects, so it fails if the queued action never runs.
    bool owner_was_enabled = true;
    bool owner_took_click = true;
    // Has to be queued before ShowModalGuarded, which does not return until the dialog has closed.
    When([&] { return dialog.paints > 0; },
         [&] {
           owner_was_enabled = CWindowWnd::IsWindowEnabled(owner_.GetHWND());
           owner_took_click = OwnerTakesClicks();
           // The other values of "how" are control names, which ScreenCenterOf can look up; Escape
           // is a key.
           if (std::string(c.how) == "Escape") {
             Xdotool({"key", "Escape"});
           } else {
             ClickAt(dialog.ScreenCenterOf(c.how));
           }
         });
    // If the dialog failed to close, the guard would close it with kGuardClose, which matches none
    // of the expected values.
    EXPECT_EQ(kit_screen::ShowModalGuarded(dialog), c.expected) << c.how;
    EXPECT_FALSE(owner_was_enabled) << c.how;
    EXPECT_FALSE(owner_took_click) << c.how;
    EXPECT_TRUE(CWindowWnd::IsWindowEnabled(owner_.GetHWND())) << c.how;
    EXPECT_TRUE(OwnerTakesClicks()) << c.how;
  }
}

TEST_F(Modal, AMessageBoxFromADialogDisablesTheDialogAndGivesItBack) {
  Dialog dialog("Dialog");
  ASSERT_TRUE(dialog.Open(owner_.GetHWND()));
  UINT box_result = 0;
  bool dialog_enabled_under_box = true;
  bool owner_enabled_under_box = true;
  bool dialog_enabled_after_box = false;
  When([&] { return dialog.paints > 0; },
       [&] {
         // The box runs its own modal loop inside this action, and so inside the dialog's loop.
         // GLib does not dispatch a source again while its callback is running, so the inner loop
         // cannot start this action a second time.
         Dialog box("Box");
         ASSERT_TRUE(box.Open(dialog.GetHWND()));
         When([&] { return box.paints > 0; },
              [&] {
                dialog_enabled_under_box = CWindowWnd::IsWindowEnabled(dialog.GetHWND());
                owner_enabled_under_box = CWindowWnd::IsWindowEnabled(owner_.GetHWND());
                Xdotool({"key", "Escape"});
              });
         box_result = kit_screen::ShowModalGuarded(box);
         // Read between the two endings: the box's loop is over but the dialog's still runs, so
         // the dialog must be enabled again while the owner stays disabled.
         dialog_enabled_after_box = CWindowWnd::IsWindowEnabled(dialog.GetHWND());
         EXPECT_FALSE(CWindowWnd::IsWindowEnabled(owner_.GetHWND()));
         // Ends the outer loop; without it only the guard's ten seconds would.
         dialog.Close(IDCANCEL);
       });
  EXPECT_EQ(kit_screen::ShowModalGuarded(dialog), IDCANCEL);
  EXPECT_EQ(box_result, IDOK);
  EXPECT_FALSE(dialog_enabled_under_box);
  EXPECT_FALSE(owner_enabled_under_box);
  EXPECT_TRUE(dialog_enabled_after_box);
  EXPECT_TRUE(CWindowWnd::IsWindowEnabled(owner_.GetHWND()));
}

TEST_F(Modal, AnOwnerDestroyedUnderItsDialogTakesTheDialogAlongAndEndsTheLoop) {
  Dialog dialog("Dialog");
  ASSERT_TRUE(dialog.Open(owner_.GetHWND()));
  // The owner goes while the dialog's loop runs. TearDown will call DestroyWindow on this same
  // owner once more.
  When([&] { return dialog.paints > 0; }, [&] { owner_.DestroyWindow(); });
  kit_screen::ShowModalGuarded(dialog);
  EXPECT_EQ(CWindowWnd::FromHandle(dialog.GetHWND()), nullptr);
}

// The chooser's own accept path checks the choice asynchronously through
// GIO, which a private test display cannot be relied on to finish; the
// test answers with Cancel and checks what the chooser was given.
TEST_F(Modal, FileChoosersCarryTitleAndFiltersAndDisableTheOwner) {
  std::string title;
  std::vector<std::string> filter_names;
  bool owner_enabled = true;
  // The hook refers to locals of this test and serves both choosers below, so it must be removed
  // before the test returns.
  SetFileDialogHookForTesting([&](GtkFileChooser* chooser) {
    title = gtk_window_get_title(GTK_WINDOW(chooser));
    GSList* filters = gtk_file_chooser_list_filters(chooser);
    for (GSList* f = filters; f != nullptr; f = f->next) {
      filter_names.push_back(gtk_file_filter_get_name(GTK_FILE_FILTER(f->data)));
    }
    // GTK hands over the list cells but keeps the filters themselves, so only the cells are freed.
    g_slist_free(filters);
    owner_enabled = CWindowWnd::IsWindowEnabled(owner_.GetHWND());
    gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_CANCEL);
  });
  FileDialogOptions options;
  options.owner = owner_.GetHWND();
  options.title = "请输入要保存的文件名";
  options.filters = {{"数据(*.lxr)", "*.lxr*"}, {"截图(*.png)", "*.png;*.PNG"}};
  options.initial_folder = std::filesystem::temp_directory_path().string();
  EXPECT_FALSE(ShowSaveFileDialog(options).has_value());
  EXPECT_EQ(title, "请输入要保存的文件名");
  EXPECT_EQ(filter_names, (std::vector<std::string>{"数据(*.lxr)", "截图(*.png)"}));
  EXPECT_FALSE(owner_enabled);
  EXPECT_TRUE(CWindowWnd::IsWindowEnabled(owner_.GetHWND()));
  // The hook appends to this list, so names from the save dialog have to be cleared before the
  // folder dialog is checked.
  filter_names.clear();
  EXPECT_FALSE(ShowFolderDialog(options).has_value());
  EXPECT_TRUE(filter_names.empty());  // folders are not filtered
  SetFileDialogHookForTesting(nullptr);
}

}  // namespace
