#include "platform/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <string>

namespace platform {
namespace {

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

// The process umask, read without changing it: umask() can only be read by
// setting it, which would give files that other threads create meanwhile
// the wrong permissions.
mode_t CurrentUmask() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("Umask:", 0) == 0) return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
  return 022;
}

// The target's mode when the target is the user's own; a file of another
// user gives no mode to copy.
mode_t ModeFor(const std::filesystem::path& target) {
  struct stat info {};
  if (stat(target.c_str(), &info) == 0 && info.st_uid == geteuid()) return info.st_mode & 07777;
  return 0666 & ~CurrentUmask();
}

}  // namespace

bool ReplaceFileAtomically(const std::filesystem::path& target, std::string_view bytes, bool flush_to_disk) {
  std::string temporary = target.string() + ".XXXXXX";
  // The temporary file is the user's alone (0600) until its data is in.
  int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, bytes) && (!flush_to_disk || fsync(fd) == 0) && fchmod(fd, ModeFor(target)) == 0;
  ok = close(fd) == 0 && ok;
  if (ok && rename(temporary.c_str(), target.c_str()) == 0) return true;
  unlink(temporary.c_str());
  return false;
}

}  // namespace platform
