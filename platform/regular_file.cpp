/*
 * Opens a path without blocking, confirms on the descriptor that it is a regular file, and reads
 * it up to a limit. ReadRegularFile closes the descriptor itself; direct callers of
 * OpenRegularFile must close theirs. The output string is empty on any status but kRead.
 */
#include "platform/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

int OpenRegularFile(const std::filesystem::path& path, RegularFileStatus* status) {
  RegularFileStatus ignored;
  if (!status) status = &ignored;
  // O_NONBLOCK lets the open of a pipe without a writer return at once; O_NOCTTY keeps a terminal
  // from becoming the controlling one.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    *status = errno == ENOENT ? RegularFileStatus::kMissing : RegularFileStatus::kReadFailed;
    return -1;
  }
  // Asking the descriptor, not the path, ensures that the file checked is the file returned.
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    *status = RegularFileStatus::kNotRegular;
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  *status = RegularFileStatus::kRead;
  return fd;
}

RegularFileStatus ReadRegularFile(const std::filesystem::path& path, size_t max_bytes, std::string* bytes) {
  bytes->clear();
  RegularFileStatus status;
  int fd = OpenRegularFile(path, &status);
  if (fd < 0) return status;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || static_cast<uintmax_t>(info.st_size) > max_bytes) {
    ::close(fd);
    return RegularFileStatus::kTooLarge;
  }
  char buffer[65536];
  for (;;) {
    ssize_t got = ::read(fd, buffer, sizeof(buffer));
    if (got == 0) break;
    if (got < 0 && errno == EINTR) continue;
    // The file may grow after the size check: with a limit of 10 and 8 bytes held, 2 more fit but
    // 3 give kTooLarge.
    if (got < 0 || bytes->size() + static_cast<size_t>(got) > max_bytes) {
      status = got < 0 ? RegularFileStatus::kReadFailed : RegularFileStatus::kTooLarge;
      bytes->clear();
      break;
    }
    bytes->append(buffer, static_cast<size_t>(got));
  }
  ::close(fd);
  return status;
}

}  // namespace platform
