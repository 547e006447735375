#pragma once
// The launcher's watchdog: keeps the monitoring client running and the
// program folder up to date. At start it makes the folders, starts an
// update run and starts the client when its window is missing; then every
// two minutes it checks the client again and every ninety minutes it cuts
// off the running update and starts a new one.
//
// Threads: Start and Stop on the owner's thread; the checks and update
// starts run on the watchdog's own thread (or on the caller's, for the
// timer entry that tests call directly). One update thread at a time.

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "launcher/launcher_settings.h"
#include "launcher/update_run.h"

namespace launcher {

inline constexpr char kClientWindowTitle[] = "Gantrix";

struct WatchdogTimes {
  std::chrono::milliseconds update_every = std::chrono::minutes(90);
  std::chrono::milliseconds client_check_every = std::chrono::minutes(2);
};

class Watchdog {
 public:
  enum TimerId { kUpdateTimer = 1, kClientTimer = 2 };
  using UpdateProc = std::function<void(const UpdateContext&)>;

  // settings must outlive the watchdog. update runs one update (by default
  // UpdateThreadProc).
  Watchdog(const LauncherSettings& settings, std::filesystem::path program_folder, std::string launcher_image_name,
           WatchdogTimes times = {}, UpdateProc update = UpdateThreadProc);
  ~Watchdog();
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

  void Start();
  // Ends the timers and the running update and waits for both.
  void Stop();
  // Blocks until Stop is called (from another thread).
  void Wait();

  // What each timer does; any other id is ignored.
  void OnWatchdogTimer(int timer_id);
  // Ends the client by name and starts it again when its window is missing.
  void EnsureClientRuns();
  void RestartUpdateThread();
  void EnsureLauncherFolders();

 private:
  void RunWatchdog();

  const LauncherSettings& settings_;
  std::filesystem::path program_folder_;
  std::string launcher_image_name_;
  WatchdogTimes times_;
  UpdateProc update_;
  std::jthread update_thread_;
  std::mutex update_lock_;  // one update start or stop at a time
  std::thread thread_;
  std::mutex lock_;
  std::condition_variable wake_;
  bool stopping_ = false;
};

}  // namespace launcher
