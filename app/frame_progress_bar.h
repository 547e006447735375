#pragma once
// The cleaning dialog: a band that moves while a worker thread clears the
// browser's cache, its cookies or both, through an ICacheCleaner. The
// dialog stays up for 15 more ticks of its band (about 1.5 s) after a quick
// clean and closes at once after a clean that lasted 25 ticks or more; the
// ticks are counted on the window thread, so a dialog that was slow to
// show on a busy machine is still seen that long. Without a band, the wait
// is 15 steps of 100 ms. "cancel" and the close box stop the clean at its
// next entry and close the dialog.
//
// Threads: the window thread runs the dialog and its band timer; one
// worker runs the clean and its wait. They share only the cancel flag and
// the tick count, both atomic, and the wake-up of the worker's wait. The
// worker reaches the dialog only by posting WM_CLOSE to its handle, after
// checking that the handle still names a window; the dialog object waits
// for the worker when it goes.

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "app/fixed_window.h"

namespace app {

// What is cleared: the cache (not the cookies), the cookies, or both.
enum class CleanMode { kCache = 0, kCookies = 1, kBoth = 2 };

class ICacheCleaner {
 public:
  virtual ~ICacheCleaner() = default;
  // Clears what `mode` names; stops early, between entries, once `cancel`
  // is set. Runs on the dialog's worker thread.
  virtual void Clean(CleanMode mode, const std::atomic<bool>& cancel) = 0;
};

class CFrameProgressBar : public FixedWindow {
 public:
  static constexpr int kBandWidth = 350;
  static constexpr int kStep = 35;
  static constexpr int kTickMs = 100;
  // The worker closes at once after this many ticks; otherwise it waits
  // for them, for at most kMaxWaitSteps ticks after the clean.
  static constexpr int kTicksShown = 25;
  static constexpr int kMaxWaitSteps = 15;

  // `cleaner` outlives the dialog.
  explicit CFrameProgressBar(ICacheCleaner& cleaner) : cleaner_(cleaner) {}
  ~CFrameProgressBar() override;

  // Shows the dialog over `owner` with its title and runs the clean.
  void Run(DuiLib::HWND owner, CleanMode mode, std::string_view title);

  void Notify(DuiLib::TNotifyUI& msg) override;

  int Ticks() const { return ticks_.load(); }
  bool Cancelled() const { return cancel_.load(); }

 protected:
  std::string_view GetWindowClassName() const override { return "UIMainFrame"; }
  std::string GetSkinFolder() override { return "UI\\"; }
  std::string GetSkinFile() override { return "CleanNow.xml"; }
  void InitWindow() override;

 private:
  void Tick();
  void Cancel();
  void Work(DuiLib::HWND dialog);
  void WaitAfterTheClean();

  ICacheCleaner& cleaner_;
  DuiLib::CControlUI* progress_for_ = nullptr;
  DuiLib::CControlUI* progress_end_ = nullptr;
  DuiLib::CControlUI* title_ = nullptr;
  CleanMode mode_ = CleanMode::kBoth;
  std::atomic<bool> cancel_{false};
  std::atomic<int> ticks_{0};
  bool band_moves_ = false;  // set before the worker starts
  std::mutex wait_mutex_;
  std::condition_variable wake_;
  std::thread worker_;
};

}  // namespace app
