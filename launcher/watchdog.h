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
//
// Cutting off an update run is bounded in time: the run is asked to stop
// and waited for a while; a run that does not end by then is left to end by
// itself (it owns everything it uses). A run that is installing finishes its
// install first, and while it installs the client check leaves the client
// alone.

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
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
  // How long a cut-off run is waited for, and how long one that installs.
  std::chrono::milliseconds stop_wait = std::chrono::seconds(10);
  std::chrono::milliseconds install_wait = std::chrono::minutes(2);
};

class Watchdog {
 public:
  enum TimerId { kUpdateTimer = 1, kClientTimer = 2 };
  using UpdateProc = std::function<void(const UpdateContext&)>;

  // update runs one update (by default UpdateThreadProc) on a copy of
  // settings.
  Watchdog(const LauncherSettings& settings, std::filesystem::path program_folder, std::string launcher_image_name,
           WatchdogTimes times = {}, UpdateProc update = UpdateThreadProc);
  ~Watchdog();
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

  void Start();
  // Ends the timers and cuts off the running update.
  void Stop();
  // Blocks until Stop is called (from another thread).
  void Wait();

  // What each timer does; any other id is ignored.
  void OnWatchdogTimer(int timer_id);
  // Ends the client by name and starts it again when its window is missing.
  void EnsureClientRuns();
  void RestartUpdateThread();
  void EnsureLauncherFolders();
  // True while the current update run ends programs and moves files.
  bool UpdateInstalling();

 private:
  struct UpdateThread;
  void RunWatchdog();
  void CutOffUpdate();

  LauncherSettings settings_;
  std::filesystem::path program_folder_;
  std::string launcher_image_name_;
  WatchdogTimes times_;
  UpdateProc update_;
  std::shared_ptr<UpdateThread> update_thread_;
  std::mutex update_lock_;  // one update start or stop at a time
  std::thread thread_;
  std::mutex lock_;
  std::condition_variable wake_;
  bool stopping_ = false;
};

}  // namespace launcher
