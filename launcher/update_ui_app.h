#pragma once
// The launcher program Wakestone: makes sure only one copy runs, reads its
// settings, hands over to the watchdog, registers itself to start at log-on
// and then waits for the watchdog for the rest of the process. It has no
// window and shows no message.
//
// Threads: every operation on the main thread; the watchdog has its own.

#include <filesystem>
#include <memory>
#include <string>

#include "launcher/launcher_settings.h"
#include "launcher/watchdog.h"
#include "platform/named_mutex.h"

namespace launcher {

inline constexpr char kLauncherMutexName[] = "Global\\WAKESTONE.EXE";
inline constexpr char kClientMainWindowTitle[] = "泓澈网络监测";
inline constexpr char kClientLoginWindowTitle[] = "泓澈会员登录";
inline constexpr uint32_t kClientComeForwardMessage = 2034;

// Who the launcher is: its folder and its executable's file name (the name
// other copies are counted by, that an update never ends and that log-on
// starts); the program takes both from its own executable.
struct LauncherIdentity {
  std::filesystem::path program_folder;
  std::string image_name = "Wakestone";
};

// The XDG autostart entry that starts the launcher at log-on; written only
// when no entry of that name exists, so an entry pointing elsewhere stays.
// 1 when written, else 0.
int WriteAutorunValue(const std::filesystem::path& launcher_executable);

class CUpdateUIApp {
 public:
  explicit CUpdateUIApp(LauncherIdentity identity, WatchdogTimes times = {});
  ~CUpdateUIApp();

  // The whole program: returns false at once when another copy runs,
  // otherwise runs the watchdog until ExitInstance (from another thread).
  bool InitInstance();
  void ExitInstance();

  // True when this copy is to run; a refused copy brings the running
  // client's window to the front.
  bool CheckSingleInstance();

  const LauncherSettings& settings() const { return settings_; }

 private:
  LauncherIdentity identity_;
  WatchdogTimes times_;
  LauncherSettings settings_;
  std::unique_ptr<platform::NamedMutex> mutex_;
  std::unique_ptr<Watchdog> watchdog_;
};

}  // namespace launcher
