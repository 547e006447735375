#pragma once
// One Chromium browser process driven over the DevTools pipe: Chromium reads
// commands on its descriptor 3 and writes replies and events on its
// descriptor 4. The process runs headless with a profile folder of its own
// under the private temporary folder, which goes away with the object.
//
// Owns the process: the destructor ends it (if it still runs), reaps it and
// removes the profile. The pipe ends are handed to the connection once with
// TakePipe. Any one thread at a time.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "browser/unique_fd.h"

namespace browser {

struct ChromiumLaunch {
  // Empty: Debian's Chromium (/usr/lib/chromium/chromium, else /usr/bin/chromium).
  std::filesystem::path executable;
  int window_width = 1280;
  int window_height = 800;
  // Appended after our own switches.
  std::vector<std::string> extra_arguments;
};

// The executable that an empty ChromiumLaunch::executable stands for; empty
// when Chromium is not installed.
std::filesystem::path FindChromium();

// The full argument vector (program first) for a profile folder.
std::vector<std::string> ChromiumArguments(const ChromiumLaunch& launch,
                                           const std::filesystem::path& executable,
                                           const std::filesystem::path& profile);

class ChromiumProcess {
 public:
  // Starts Chromium; null with *error set when it cannot be started.
  static std::unique_ptr<ChromiumProcess> Start(const ChromiumLaunch& launch, std::string* error);
  ~ChromiumProcess();
  ChromiumProcess(const ChromiumProcess&) = delete;
  ChromiumProcess& operator=(const ChromiumProcess&) = delete;

  pid_t pid() const { return pid_; }
  const std::filesystem::path& profile_folder() const { return profile_; }

  // Our ends of the pipe: commands are written to the first, replies read
  // from the second. Valid once; later calls give closed descriptors.
  std::pair<UniqueFd, UniqueFd> TakePipe();

  // Waits up to timeout for the process to end by itself; true once reaped.
  bool WaitForExit(std::chrono::milliseconds timeout);
  // SIGKILL and reap; nothing when it has already ended.
  void Kill();

 private:
  ChromiumProcess() = default;
  void Reap();

  pid_t pid_ = -1;
  bool reaped_ = false;
  UniqueFd exit_watch_;  // a pidfd: readable once the process has ended
  UniqueFd command_fd_;
  UniqueFd reply_fd_;
  std::filesystem::path profile_;
};

}  // namespace browser
