/*
 * A modal dialog runs a cleaner on a worker thread while a window timer moves a two-piece band.
 * Each tick also counts towards the time the dialog must stay visible, and the worker waits on
 * that count after the clean before posting the close message. Cancelling sets a flag that both
 * the cleaner and the wait observe.
 */
#include "app/frame_progress_bar.h"

#include <chrono>
#include <cstdio>
#include <system_error>

#include "app/dialog_support.h"
#include "platform/window_messages.h"

namespace app {

using namespace DuiLib;

namespace {

// Where the band's seam is; kept from one opening of the dialog to the next.
int animation_position = CFrameProgressBar::kBandWidth;

std::string BandImage(int from, int to) {
  char text[96];
  std::snprintf(text, sizeof text, "file='processbar.png' source='%d,0,%d,25'", from, to);
  return text;
}

}  // namespace

// The worker uses this object's members, so it must end before they are destroyed. Cancelling
// first keeps the join from waiting out the whole delay.
CFrameProgressBar::~CFrameProgressBar() {
  Cancel();
  if (worker_.joinable()) worker_.join();
}

void CFrameProgressBar::InitWindow() {
  FixedWindow::InitWindow();
  CPaintManagerUI& manager = GetPaintManager();
  progress_for_ = manager.FindControl("progress_for");
  progress_end_ = manager.FindControl("progress_end");
  title_ = manager.FindControl("title");
  // If the timer cannot be set, ticks_ stays 0 and the worker must time its wait itself.
  band_moves_ = progress_for_ != nullptr && manager.SetTimer(progress_for_, 1, kTickMs);
  cancel_ = false;
  ticks_ = 0;
}

void CFrameProgressBar::Run(HWND owner, CleanMode mode, std::string_view title) {
  CreateWithShadow(owner, "", WS_VISIBLE | WS_OVERLAPPEDWINDOW, WS_EX_TOOLWINDOW);
  if (GetHWND() == 0 || CWindowWnd::FromHandle(GetHWND()) == nullptr) {
    if (GetShadow().GetHWND() != 0) GetShadow().DestroyWindow();
    return;
  }
  if (title_ != nullptr) title_->SetAttribute("text", title);
  // Set before the thread starts, so the worker can read it without a lock. Only the destructor
  // joins worker_, and assigning to a joinable std::thread terminates the process, so one object
  // can start only one worker.
  mode_ = mode;
  const HWND dialog = GetHWND();
  try {
    worker_ = std::thread([this, dialog] { Work(dialog); });
  } catch (const std::system_error&) {
    // Nothing is cleaned; the dialog stays until the user closes it.
  }
  CenterWindow();
  ShowModal();
}

void CFrameProgressBar::Work(HWND dialog) {
  cleaner_.Clean(mode_, cancel_);
  WaitAfterTheClean();
  // The dialog may have gone already (cancelled, or closed by its owner).
  if (platform::IsWindow(dialog)) platform::PostMessage(dialog, WM_CLOSE, 0);
}

void CFrameProgressBar::WaitAfterTheClean() {
  std::unique_lock lock(wait_mutex_);
  const int ticks_at_end = ticks_.load();
  // A clean that ends at tick 3 waits until tick 18, 15 ticks later; one that ends at tick 12
  // waits only until tick 25.
  auto seen_long_enough = [&] {
    return cancel_.load() || ticks_.load() >= kTicksShown || ticks_.load() - ticks_at_end >= kMaxWaitSteps;
  };
  if (band_moves_) {
    // A window that goes stops its ticks; its destructor cancels the wait.
    wake_.wait(lock, seen_long_enough);
    return;
  }
  for (int step = 0; step < kMaxWaitSteps && !seen_long_enough(); ++step) {
    wake_.wait_for(lock, std::chrono::milliseconds(kTickMs), [&] { return cancel_.load(); });
  }
}

void CFrameProgressBar::Cancel() {
  {
    // Setting the flag under the mutex keeps the worker from missing the wake-up between testing
    // its condition and going to sleep.
    std::lock_guard lock(wait_mutex_);
    cancel_ = true;
  }
  wake_.notify_all();
  cancel_.notify_all();  // a cleaner may wait on the flag itself
}

void CFrameProgressBar::Tick() {
  const int p = animation_position;
  if (progress_for_ != nullptr) {
    // The pieces show the image from p to 350 and from 0 to p, so their widths always add up to
    // 350. At p = 315 they are 35 and 315 wide.
    progress_for_->SetFixedWidth(kBandWidth - p);
    progress_for_->SetBkImage(BandImage(p, kBandWidth));
  }
  if (progress_end_ != nullptr) {
    progress_end_->SetFixedWidth(p);
    progress_end_->SetBkImage(BandImage(0, p));
  }
  // The seam steps from 350 down to 35 and then starts again at 350, ten positions in all.
  animation_position = p <= kStep ? kBandWidth : p - kStep;
  {
    std::lock_guard lock(wait_mutex_);
    ++ticks_;
  }
  wake_.notify_all();
}

void CFrameProgressBar::Notify(TNotifyUI& msg) {
  if (msg.sType == DUI_MSGTYPE_TIMER) {
    if (msg.pSender == progress_for_) Tick();
    return;
  }
  if (msg.sType != DUI_MSGTYPE_CLICK) return;
  const std::string& name = msg.pSender->GetName();
  if (name == "CloseButton" || name == "cancel") {
    Cancel();
    Close(0);
  }
}

}  // namespace app
