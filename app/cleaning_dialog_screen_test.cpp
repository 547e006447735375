// The cleaning dialog on screen with a cleaner of the test's own.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "app/frame_progress_bar.h"
#include "kit/on_screen/screen_fixture.h"

namespace {

using namespace DuiLib;

// Records what it was asked and the dialog's ticks when it was done;
// blocks until cancelled when told to.
class TestCleaner : public app::ICacheCleaner {
 public:
  explicit TestCleaner(bool until_cancelled) : until_cancelled_(until_cancelled) {}
  void Clean(app::CleanMode mode, const std::atomic<bool>& cancel) override {
    mode_seen = static_cast<int>(mode);
    if (until_cancelled_) cancel.wait(false);
    saw_cancel = cancel.load();
    if (dialog != nullptr) ticks_when_done = dialog->Ticks();
    done = true;
    done.notify_all();
  }
  const app::CFrameProgressBar* dialog = nullptr;
  std::atomic<int> mode_seen{-1};
  std::atomic<bool> saw_cancel{false};
  std::atomic<int> ticks_when_done{-1};
  std::atomic<bool> done{false};

 private:
  bool until_cancelled_;
};

// Closes a dialog left open for the suite's patience, so that no test can hang.
guint Guard(app::CFrameProgressBar& dialog, bool* fired) {
  struct State {
    app::CFrameProgressBar* dialog;
    bool* fired;
  };
  constexpr guint kPatienceMs = 60000;
  return g_timeout_add_full(
      G_PRIORITY_DEFAULT, kPatienceMs,
      [](gpointer data) -> gboolean {
        auto* s = static_cast<State*>(data);
        *s->fired = true;
        s->dialog->Close(kit_screen::kGuardClose);
        return G_SOURCE_REMOVE;
      },
      new State{&dialog, fired}, [](gpointer data) { delete static_cast<State*>(data); });
}

// After a quick clean the band moves on for its 15 ticks, counted where it
// moves: also when the window thread was held up (as on a busy machine)
// while the clean ended, so that the dialog is seen for that long.
TEST(CleaningDialog, AQuickCleanShowsItsTitleAndTheMovingBandForFifteenTicksThenClosesByItself) {
  struct Case {
    app::CleanMode mode;
    bool window_thread_held;
  };
  const Case cases[] = {{app::CleanMode::kCache, false},
                        {app::CleanMode::kCookies, false},
                        {app::CleanMode::kBoth, false},
                        {app::CleanMode::kCache, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    SCOPED_TRACE(c.window_thread_held ? "window thread held" : "window thread free");
    TestCleaner cleaner(false);
    app::CFrameProgressBar dialog(cleaner);
    cleaner.dialog = &dialog;
    std::string title;
    kit_screen::When([&] { return dialog.IsWindowVisible() && dialog.Ticks() >= 1; },
                     [&] {
                       title = dialog.GetPaintManager().FindControl("title")->GetText();
                       if (c.mode == app::CleanMode::kBoth) {
                         kit_screen::KeepScreenshot(dialog.GetWindowRect(), "dialog-cleaning.png");
                       }
                       if (!c.window_thread_held) return;
                       // Busy for as long as the wait after the clean lasts
                       // on the clock: no tick of the band comes meanwhile.
                       cleaner.done.wait(false);
                       std::this_thread::sleep_for(std::chrono::milliseconds(
                           app::CFrameProgressBar::kMaxWaitSteps * app::CFrameProgressBar::kTickMs));
                     });
    bool fired = false;
    const guint guard = Guard(dialog, &fired);
    dialog.Run(0, c.mode, "清理缓存和cookie");
    if (!fired) g_source_remove(guard);
    EXPECT_FALSE(fired);
    EXPECT_EQ(cleaner.mode_seen, static_cast<int>(c.mode));
    EXPECT_EQ(title, "清理缓存和cookie");
    EXPECT_GE(dialog.Ticks() - cleaner.ticks_when_done, app::CFrameProgressBar::kMaxWaitSteps)
        << "the band was seen moving after the clean";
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
