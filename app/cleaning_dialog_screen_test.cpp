// The cleaning dialog on screen with a cleaner of the test's own.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

#include "app/frame_progress_bar.h"
#include "kit/on_screen/screen_fixture.h"

namespace {

using namespace DuiLib;

// Records what it was asked; blocks until cancelled when told to.
class TestCleaner : public app::ICacheCleaner {
 public:
  explicit TestCleaner(bool until_cancelled) : until_cancelled_(until_cancelled) {}
  void Clean(app::CleanMode mode, const std::atomic<bool>& cancel) override {
    mode_seen = static_cast<int>(mode);
    if (until_cancelled_) cancel.wait(false);
    saw_cancel = cancel.load();
  }
  std::atomic<int> mode_seen{-1};
  std::atomic<bool> saw_cancel{false};

 private:
  bool until_cancelled_;
};

// Closes a dialog left open after 10 s, so that no test can hang.
guint Guard(app::CFrameProgressBar& dialog, bool* fired) {
  struct State {
    app::CFrameProgressBar* dialog;
    bool* fired;
  };
  return g_timeout_add_full(G_PRIORITY_DEFAULT, 10000, [](gpointer data) -> gboolean {
    auto* s = static_cast<State*>(data);
    *s->fired = true;
    s->dialog->Close(kit_screen::kGuardClose);
    return G_SOURCE_REMOVE;
  }, new State{&dialog, fired}, [](gpointer data) { delete static_cast<State*>(data); });
}

TEST(CleaningDialog, AQuickCleanShowsItsTitleAndTheMovingBandThenClosesByItself) {
  for (app::CleanMode mode : {app::CleanMode::kCache, app::CleanMode::kCookies, app::CleanMode::kBoth}) {
    TestCleaner cleaner(false);
    app::CFrameProgressBar dialog(cleaner);
    std::string title;
    kit_screen::When([&] { return dialog.IsWindowVisible() && dialog.Ticks() >= 2; },
                     [&] {
                       title = dialog.GetPaintManager().FindControl("title")->GetText();
                       if (mode == app::CleanMode::kBoth) {
                         kit_screen::KeepScreenshot(dialog.GetWindowRect(), "dialog-cleaning.png");
                       }
                     });
    bool fired = false;
    const guint guard = Guard(dialog, &fired);
    const auto start = std::chrono::steady_clock::now();
    dialog.Run(0, mode, "清理缓存和cookie");
    const auto shown = std::chrono::steady_clock::now() - start;
    if (!fired) g_source_remove(guard);
    EXPECT_FALSE(fired);
    EXPECT_EQ(cleaner.mode_seen, static_cast<int>(mode));
    EXPECT_EQ(title, "清理缓存和cookie");
    EXPECT_GE(shown, std::chrono::milliseconds(app::CFrameProgressBar::kMaxWaitSteps * 90));  // the band was seen
    EXPECT_FALSE(cleaner.saw_cancel);
  }
}

TEST(CleaningDialog, CancelStopsALongCleanAndClosesTheDialog) {
  for (const char* button : {"cancel", "CloseButton"}) {
    TestCleaner cleaner(true);
    app::CFrameProgressBar dialog(cleaner);
    kit_screen::When([&] { return dialog.IsWindowVisible() && cleaner.mode_seen >= 0; },
                     [&] {
                       if (CControlUI* control = dialog.GetPaintManager().FindControl(button)) {
                         control->Activate();
                       } else {
                         dialog.Close(0);
                       }
                     });
    bool fired = false;
    const guint guard = Guard(dialog, &fired);
    dialog.Run(0, app::CleanMode::kCache, "清理缓存");
    if (!fired) g_source_remove(guard);
    EXPECT_FALSE(fired) << button;
    EXPECT_TRUE(dialog.Cancelled()) << button;
  }
}

}  // namespace
