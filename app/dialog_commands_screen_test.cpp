// Each dialog command opens its own dialog, which Escape closes.
#include <gtest/gtest.h>

#include <atomic>

#include "app/dialog_commands.h"
#include "kit/on_screen/screen_fixture.h"

namespace {

using namespace DuiLib;

// Stands in for real cleaning: it blocks while the cancel flag is false, so the work cannot end
// before the test has looked at the progress dialog.
class QuickCleaner : public app::ICacheCleaner {
 public:
  void Clean(app::CleanMode, const std::atomic<bool>& cancel) override { cancel.wait(false); }
};

// Whether a dialog of this window class and text is on screen with its layout.
bool DialogShown(const char* window_class, const char* window_text) {
  // A window that is not found, or is of another type, gives null here and counts as not shown.
  auto* dialog = dynamic_cast<app::FixedWindow*>(
      CWindowWnd::FromHandle(platform::FindLocalWindow(window_class, window_text)));
  return dialog != nullptr && dialog->IsWindowVisible() && dialog->GetPaintManager().GetRoot() != nullptr;
}

TEST(DialogCommands, EachCommandOpensItsDialogAndOtherIdsOpenNothing) {
  struct Case {
    int id;
    const char* window_class;
    const char* control;  // a control only that dialog has
    const char* window_text = "";  // "" finds any
  };
  capture::CCustomHeader header;
  app::ProxyCredentials proxy;
  QuickCleaner cleaner;
  const app::DialogCommandContext context{nullptr, &header, &proxy, &cleaner};
  // Many dialogs share a window class, so a control name tells whether the right one opened. The
  // about dialog is also looked up by the window text it is opened with.
  for (const Case& c : {Case{40019, "UIMainFrame", "time_show"}, Case{40033, "UIMainFrame", "firstheight"},
                        Case{40018, "UIMainFrame", "diablecache"}, Case{40023, "UIMainFrame", "defPath"},
                        Case{40020, "UIMainFrame", "gizpText"}, Case{40021, "ScanMainForm", "domainlist"},
                        Case{40022, "UIMainFrame", "enable_filter"}, Case{40017, "UIMainFrame", "Text_Header"},
                        Case{40030, "SetupProxy", "Password"}, Case{40024, "UIMainFrame", "kestrin_btn", "title"},
                        Case{40010, "UIMainFrame", "progress_for"}, Case{40011, "UIMainFrame", "progress_for"},
                        Case{40012, "UIMainFrame", "progress_for"}}) {
    // Starts false for each case, so a dialog that never appears fails the check as surely as one
    // without the control.
    bool found = false;
    // Arranged before the command runs, because RunDialogCommand does not return until its dialog
    // closes; the check and the Escape key have to happen inside that modal run.
    kit_screen::When([&] { return DialogShown(c.window_class, c.window_text); },
                     [&] {
                       auto* dialog = dynamic_cast<app::FixedWindow*>(
                           CWindowWnd::FromHandle(platform::FindLocalWindow(c.window_class, c.window_text)));
                       found = dialog->GetPaintManager().FindControl(c.control) != nullptr;
                       dialog->SendMessage(WM_KEYDOWN, VK_ESCAPE, 0);
                     });
    EXPECT_TRUE(app::RunDialogCommand(c.id, 0, context)) << c.id;
    EXPECT_TRUE(found) << c.id;
  }
  // 40001 belongs to no dialog. The two calls after it use known ids with an empty context, and
  // all three return without a dialog to close.
  EXPECT_FALSE(app::RunDialogCommand(40001, 0, context));
  EXPECT_FALSE(app::RunDialogCommand(40010, 0, app::DialogCommandContext{}));
  EXPECT_FALSE(app::RunDialogCommand(40017, 0, app::DialogCommandContext{}));
}

}  // namespace
