#include "platform/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

namespace platform {
namespace {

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

AtomicFileWriter::AtomicFileWriter(const std::filesystem::path& target)
    : target_(target), temporary_(target.string() + ".XXXXXX") {
  // The temporary file is the user's alone (0600) until its data is in.
  const int fd = mkostemp(temporary_.data(), O_CLOEXEC);
  if (fd < 0) return;
  file_ = fdopen(fd, "wb");
  if (file_) return;
  close(fd);
  unlink(temporary_.c_str());
}

AtomicFileWriter::~AtomicFileWriter() { Discard(); }

bool AtomicFileWriter::Commit(bool flush_to_disk) {
  if (!file_) return false;
  const int fd = fileno(file_);
  bool ok = std::fflush(file_) == 0 && !std::ferror(file_) && (!flush_to_disk || fsync(fd) == 0) &&
            fchmod(fd, ModeFor(target_)) == 0;
  ok = std::fclose(file_) == 0 && ok;
  file_ = nullptr;
  if (ok && rename(temporary_.c_str(), target_.c_str()) == 0) return true;
  unlink(temporary_.c_str());
  return false;
}

void AtomicFileWriter::Discard() {
  if (!file_) return;
  std::fclose(file_);
  file_ = nullptr;
  unlink(temporary_.c_str());
}

bool ReplaceFileAtomically(const std::filesystem::path& target, std::string_view bytes, bool flush_to_disk) {
  AtomicFileWriter writer(target);
  return writer.file() && std::fwrite(bytes.data(), 1, bytes.size(), writer.file()) == bytes.size() &&
         writer.Commit(flush_to_disk);
}

}  // namespace platform
