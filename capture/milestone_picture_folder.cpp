/*
 * Creates one picture folder per process on demand and clears away those of dead processes. The
 * folder's path is a single static value: later calls return it while the folder still exists, and
 * an exit handler deletes what it names. The process id in the folder name lets a later run tell
 * whether the owner is still alive.
 */
#include "capture/milestone_picture_folder.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

namespace capture {
namespace {

constexpr std::string_view kPrefix = "Kestrin-pictures-";

std::filesystem::path TemporaryBase() {
  const char* base = std::getenv("TMPDIR");
  std::filesystem::path path = base != nullptr ? base : "";
  // An unset, empty or relative TMPDIR falls back to /tmp.
  return path.is_absolute() ? path : std::filesystem::path("/tmp");
}

// The process id in a folder name of ours, "<prefix><pid>-XXXXXX"; 0 when
// the name is not one.
pid_t RunOf(std::string_view name) {
  if (!name.starts_with(kPrefix)) return 0;
  name.remove_prefix(kPrefix.size());
  const size_t dash = name.find('-');
  // With "4321-ab12CD" left after the prefix, the dash is at 4 and 11 - 4 - 1 = 6 characters
  // follow it, as mkdtemp makes them.
  if (dash == std::string_view::npos || name.size() - dash - 1 != 6) return 0;
  pid_t pid = 0;
  const auto [end, error] = std::from_chars(name.data(), name.data() + dash, pid);
  // The digits must reach right up to the dash, so "12x-" is refused. The id must be positive
  // because kill treats 0 and negative numbers as process groups.
  return error == std::errc() && end == name.data() + dash && pid > 0 ? pid : 0;
}

// Signal 0 only tests for the process. Other errors, such as EPERM for another user's process,
// mean that it exists.
bool IsRunGone(pid_t pid) { return kill(pid, 0) != 0 && errno == ESRCH; }

// Our own folder, not a link to one: a link is removed by nobody.
bool IsFolderOfOurs(const std::filesystem::path& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid();
}

std::filesystem::path& FolderOfThisRun() {
  static std::filesystem::path folder;
  return folder;
}

void RemoveFolderOfThisRun() {
  std::error_code ignored;
  if (!FolderOfThisRun().empty()) std::filesystem::remove_all(FolderOfThisRun(), ignored);
}

}  // namespace

void RemoveDeadRunPictureFolders(const std::filesystem::path& base) {
  std::error_code failure;
  // If base cannot be opened, the error goes to failure and the loop has nothing to visit.
  for (const auto& entry : std::filesystem::directory_iterator(base, failure)) {
    const pid_t run = RunOf(entry.path().filename().string());
    if (run == 0 || run == getpid() || !IsRunGone(run) || !IsFolderOfOurs(entry.path())) continue;
    std::error_code ignored;
    std::filesystem::remove_all(entry.path(), ignored);
  }
}

std::filesystem::path MilestonePictureFolder() {
  static std::mutex lock;
  std::lock_guard guard(lock);
  std::filesystem::path& folder = FolderOfThisRun();
  // The folder is checked again on each call, so one deleted during the run is replaced by a new
  // one.
  if (!folder.empty() && IsFolderOfOurs(folder)) return folder;
  const std::filesystem::path base = TemporaryBase();
  static bool cleaned = false;
  if (!std::exchange(cleaned, true)) {
    RemoveDeadRunPictureFolders(base);
    // Registered after the static path was created above, so at exit the handler runs before that
    // path is destroyed.
    std::atexit(RemoveFolderOfThisRun);
  }
  std::string pattern = (base / (std::string(kPrefix) + std::to_string(getpid()) + "-XXXXXX")).string();
  // mkdtemp writes the final name into pattern. On failure the path stays empty, and the next call
  // tries again.
  folder = mkdtemp(pattern.data()) != nullptr ? std::filesystem::path(pattern) : std::filesystem::path();
  return folder;
}

}  // namespace capture
