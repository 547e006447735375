#include "launcher/watchdog.h"

#include "launcher/launcher_processes.h"
#include "platform/window_directory.h"

namespace launcher {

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
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
  std::lock_guard<std::mutex> hold(update_lock_);
  update_thread_ = std::jthread();  // asks the run to stop and waits for it
}

void Watchdog::Wait() {
  std::unique_lock<std::mutex> hold(lock_);
  wake_.wait(hold, [this] { return stopping_; });
}

void Watchdog::EnsureLauncherFolders() {
  std::error_code ignored;
  std::filesystem::create_directory(program_folder_, ignored);
  std::filesystem::create_directory(program_folder_ / "update", ignored);
}

void Watchdog::RestartUpdateThread() {
  std::lock_guard<std::mutex> hold(update_lock_);
  // A run still going is cut off; it stops at its next step.
  update_thread_ = std::jthread();
  update_thread_ = std::jthread([this](std::stop_token stop) {
    UpdateContext context{program_folder_, launcher_image_name_, &settings_, stop};
    update_(context);
  });
}

void Watchdog::EnsureClientRuns() {
  if (platform::IsAnyWindow(platform::FindWindow("", kClientWindowTitle))) return;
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
    int due = now >= next_update ? kUpdateTimer : now >= next_check ? kClientTimer : 0;
    if (due == kUpdateTimer) next_update = now + times_.update_every;
    if (due == kClientTimer) next_check = now + times_.client_check_every;
    hold.unlock();
    OnWatchdogTimer(due);
    hold.lock();
  }
}

}  // namespace launcher
