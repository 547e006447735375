/*
 * Runs a timer loop on a thread of its own that starts update runs and restarts a client whose
 * window is gone. Each run works on a detached thread with a shared record of its own, so the
 * watchdog can let go of a slow run without pulling anything from under it. lock_ guards the
 * stopping flag, update_lock_ the current run; the loop gives up lock_ before it does any work, so
 * Stop can set the flag meanwhile.
 */
#include "launcher/watchdog.h"

#include "launcher/launcher_processes.h"
#include "platform/window_directory.h"

namespace launcher {

// What one update run shares with the watchdog. The run's thread holds it
// too, so a run that outlives its watchdog still has all it uses.
struct Watchdog::UpdateThread {
  LauncherSettings settings;
  std::filesystem::path program_folder;
  std::string launcher_image_name;
  std::stop_source stop;
  // Atomic because the watchdog reads it while the run's thread writes it, without a common lock.
  std::atomic<bool> installing = false;
  std::mutex lock;
  std::condition_variable ended_signal;
  // Guarded by lock, and set once the update procedure has returned.
  bool ended = false;
};

Watchdog::Watchdog(const LauncherSettings& settings, std::filesystem::path program_folder,
                   std::string launcher_image_name, WatchdogTimes times, UpdateProc update)
    : settings_(settings),
      program_folder_(std::move(program_folder)),
      launcher_image_name_(std::move(launcher_image_name)),
      times_(times),
      update_(std::move(update)) {}

Watchdog::~Watchdog() { Stop(); }

void Watchdog::Start() { thread_ = std::thread([this] { RunWatchdog(); }); }

void Watchdog::Stop() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    // Set under the lock so that a waiting thread cannot miss the change between testing the flag
    // and falling asleep.
    stopping_ = true;
  }
  wake_.notify_all();
  // Joined before the cut-off, so the loop cannot start another run afterwards. A thread cannot
  // join itself, hence the comparison. A second Stop, as from the destructor, finds neither thread
  // nor run.
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
  std::lock_guard<std::mutex> hold(update_lock_);
  CutOffUpdate();
}

// The caller holds update_lock_. The member is emptied first, so the run is forgotten whether or
// not it ends in time.
void Watchdog::CutOffUpdate() {
  if (!update_thread_) return;
  std::shared_ptr<UpdateThread> run = std::move(update_thread_);
  run->stop.request_stop();
  std::unique_lock<std::mutex> hold(run->lock);
  // With the default times a run gets 10 seconds, and 2 more minutes only if it is installing when
  // those are over.
  if (!run->ended_signal.wait_for(hold, times_.stop_wait, [&] { return run->ended; }) && run->installing) {
    run->ended_signal.wait_for(hold, times_.install_wait, [&] { return run->ended; });
  }
}

void Watchdog::Wait() {
  std::unique_lock<std::mutex> hold(lock_);
  wake_.wait(hold, [this] { return stopping_; });
}

void Watchdog::EnsureLauncherFolders() {
  std::error_code ignored;
  // Makes one level only, so the parent must exist; a folder already there is no error.
  std::filesystem::create_directory(program_folder_, ignored);
  std::filesystem::create_directory(program_folder_ / "update", ignored);
}

void Watchdog::RestartUpdateThread() {
  std::lock_guard<std::mutex> hold(update_lock_);
  CutOffUpdate();
  auto run = std::make_shared<UpdateThread>();
  run->settings = settings_;
  run->program_folder = program_folder_;
  run->launcher_image_name = launcher_image_name_;
  update_thread_ = run;
  // Captures the record and a copy of the procedure but not this, as the thread may outlive the
  // watchdog.
  std::thread([run, update = update_] {
    UpdateContext context{run->program_folder, run->launcher_image_name, &run->settings, run->stop.get_token(),
                          &run->installing};
    update(context);
    std::lock_guard<std::mutex> ended(run->lock);
    run->ended = true;
    run->ended_signal.notify_all();
  }).detach();
}

bool Watchdog::UpdateInstalling() {
  std::lock_guard<std::mutex> hold(update_lock_);
  return update_thread_ && update_thread_->installing;
}

void Watchdog::EnsureClientRuns() {
  // Asking this takes update_lock_, so the check waits while a run is being cut off.
  if (UpdateInstalling()) return;
  if (platform::IsAnyWindow(platform::FindWindow("", kClientWindowTitle))) return;
  // A client without a window may still be running; ending it first avoids two copies.
  TaskKill(kClientImageName, program_folder_);
  StartFromLauncherFolder(program_folder_, kClientImageName);
}

void Watchdog::OnWatchdogTimer(int timer_id) {
  if (timer_id == kUpdateTimer) RestartUpdateThread();
  if (timer_id == kClientTimer) EnsureClientRuns();
}

void Watchdog::RunWatchdog() {
  EnsureLauncherFolders();
  RestartUpdateThread();
  EnsureClientRuns();
  using Clock = std::chrono::steady_clock;
  Clock::time_point next_update = Clock::now() + times_.update_every;
  Clock::time_point next_check = Clock::now() + times_.client_check_every;
  std::unique_lock<std::mutex> hold(lock_);
  while (!stopping_) {
    wake_.wait_until(hold, std::min(next_update, next_check), [this] { return stopping_; });
    if (stopping_) break;
    Clock::time_point now = Clock::now();
    // When both are due the update goes first. next_check then stays in the past, so the next turn
    // checks the client without waiting.
    int due = now >= next_update ? kUpdateTimer : now >= next_check ? kClientTimer : 0;
    // Counted from now rather than from the missed time, so a long delay does not cause a burst of
    // catch-up rounds.
    if (due == kUpdateTimer) next_update = now + times_.update_every;
    if (due == kClientTimer) next_check = now + times_.client_check_every;
    hold.unlock();
    OnWatchdogTimer(due);
    hold.lock();
  }
}

}  // namespace launcher
