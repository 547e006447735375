#include "shell/log_file_backend.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tavimo::shell {
namespace {

// Records gathered before they are written.
constexpr size_t kPendingBytes = 64 * 1024;

// Opens path for writing as an empty plain file; the descriptor, or -1 with
// the reason in *reason.
int OpenEmptyPlainFile(const std::string& path, std::string* reason) {
  const int fd =
      open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) {
    *reason = errno == ELOOP   ? "it is a symbolic link"
              : errno == ENXIO ? "it is a named pipe"
                               : std::strerror(errno);
    return -1;
  }
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    *reason = "it is not a plain file";
  } else if (ftruncate(fd, 0) != 0) {
    *reason = std::strerror(errno);
  } else {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
  }
  close(fd);
  return -1;
}

}  // namespace

LogFileBackend::LogFileBackend(std::string path) : path_(std::move(path)) {
  struct stat info {};
  // Whatever stands at the path, a link included, is dealt with now: an
  // earlier run's file is emptied, anything else is reported at once.
  if (lstat(path_.c_str(), &info) == 0) Open();
}

LogFileBackend::~LogFileBackend() {
  WritePending();
  if (fd_ >= 0) close(fd_);
}

void LogFileBackend::consume(const boost::log::record_view&, const string_type& line) {
  if (fd_ < 0 && !Open()) return;
  pending_ += line;
  pending_ += '\n';
  if (pending_.size() >= kPendingBytes) WritePending();
}

void LogFileBackend::flush() { WritePending(); }

bool LogFileBackend::Open() {
  if (fd_ >= 0) return true;
  if (refused_) return false;
  std::string reason;
  fd_ = OpenEmptyPlainFile(path_, &reason);
  if (fd_ >= 0) return true;
  refused_ = true;
  std::fprintf(stderr, "Tavimo: the log file \"%s\" cannot be opened: %s; its records are left out\n",
               path_.c_str(), reason.c_str());
  return false;
}

// A failed write (a full disk) drops what it could not write: logging never
// stops the client.
void LogFileBackend::WritePending() {
  size_t done = 0;
  while (fd_ >= 0 && done < pending_.size()) {
    const ssize_t wrote = write(fd_, pending_.data() + done, pending_.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) break;
    done += static_cast<size_t>(wrote);
  }
  pending_.clear();
}

}  // namespace tavimo::shell
