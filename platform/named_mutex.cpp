/*
 * Turns a mutex name into a lock file and keeps its descriptor open as long as the object lives.
 */
#include "platform/named_mutex.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <string>

#include "platform/folders.h"

namespace platform {

std::unique_ptr<NamedMutex> NamedMutex::Create(std::string_view name, bool* already_existed) {
  *already_existed = false;
  std::filesystem::path folder = RuntimeFolder();
  if (folder.empty()) return nullptr;
  // "Global\NAME" is one file name: the separators must not make folders.
  std::string file_name(name);
  // "Global\NAME" becomes "Global_NAME.lock".
  for (char& c : file_name) {
    if (c == '/' || c == '\\') c = '_';
  }
  std::filesystem::path lock_file = folder / (file_name + ".lock");
  // Without O_CLOEXEC a program started by this process would inherit the descriptor and keep the
  // lock.
  int fd = ::open(lock_file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return nullptr;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) *already_existed = true;
  return std::unique_ptr<NamedMutex>(new NamedMutex(fd));
}

// Closing the descriptor drops the lock; the file itself stays.
NamedMutex::~NamedMutex() { ::close(fd_); }

}  // namespace platform
