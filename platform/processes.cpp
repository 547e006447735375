#include "platform/processes.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

extern char** environ;

namespace platform {

namespace {

constexpr int kEndPatienceMs = 5000;

std::optional<pid_t> ParsePid(const std::string& name) {
  if (name.empty() || !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  return static_cast<pid_t>(std::strtol(name.c_str(), nullptr, 10));
}

// The executable of a process of this user; empty for other users' processes,
// kernel threads and processes that have already ended.
std::filesystem::path OwnUsersExecutable(pid_t pid) {
  std::string proc = "/proc/" + std::to_string(pid);
  struct stat info;
  if (::stat(proc.c_str(), &info) != 0 || info.st_uid != ::getuid()) return {};
  std::error_code error;
  std::string target = std::filesystem::read_symlink(proc + "/exe", error).string();
  if (error) return {};
  // An executable replaced on disk while it runs still names the process.
  constexpr std::string_view kDeleted = " (deleted)";
  if (target.ends_with(kDeleted)) target.resize(target.size() - kDeleted.size());
  return target;
}

bool LiesInside(const std::filesystem::path& file, const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::path base = std::filesystem::weakly_canonical(folder, error);
  if (error) return false;
  auto [folder_end, file_end] = std::mismatch(base.begin(), base.end(), file.begin(), file.end());
  // A trailing separator leaves an empty last element in the folder path.
  return folder_end == base.end() || (std::next(folder_end) == base.end() && folder_end->empty());
}

void EndAndWait(pid_t pid) {
  int handle = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (handle < 0) {
    ::kill(pid, SIGKILL);
    return;
  }
  // Through the handle, so that a process id reused meanwhile is not hit.
  if (::syscall(SYS_pidfd_send_signal, handle, SIGKILL, nullptr, 0) == 0) {
    pollfd gone = {handle, POLLIN, 0};
    ::poll(&gone, 1, kEndPatienceMs);
  }
  ::close(handle);
}

}  // namespace

std::optional<std::vector<pid_t>> FindProcessesByImageName(std::string_view image_name) {
  std::error_code error;
  std::filesystem::directory_iterator entries("/proc", error);
  if (error) return std::nullopt;
  std::vector<pid_t> found;
  for (const auto& entry : entries) {
    std::optional<pid_t> pid = ParsePid(entry.path().filename().string());
    if (!pid) continue;
    std::filesystem::path executable = OwnUsersExecutable(*pid);
    if (!executable.empty() && executable.filename() == image_name) found.push_back(*pid);
  }
  return found;
}

int EndProcessesByImageName(std::string_view image_name, const std::filesystem::path& inside_folder) {
  std::optional<std::vector<pid_t>> pids = FindProcessesByImageName(image_name);
  if (!pids) return 0;
  int ended = 0;
  for (pid_t pid : *pids) {
    if (pid == ::getpid()) continue;
    if (!inside_folder.empty() && !LiesInside(OwnUsersExecutable(pid), inside_folder)) continue;
    EndAndWait(pid);
    ++ended;
  }
  return ended;
}

pid_t StartProgram(const std::filesystem::path& executable, const std::vector<std::string>& arguments) {
  std::vector<std::string> args = {executable.string()};
  args.insert(args.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  // A caller that ignores SIGCHLD to leave no zombies must not hand that on.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGCHLD);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  // Libraries may hold descriptors without close-on-exec (the HTTP library's
  // wake-up pair): the child gets the standard streams and nothing else.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
  pid_t pid = -1;
  int result = ::posix_spawn(&pid, executable.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  return result == 0 ? pid : -1;
}

}  // namespace platform
