#pragma once
// Named mutexes for "only one copy runs": a lock file named after the mutex
// in the per-user runtime folder, held with flock for the life of the object
// (so it is released when the process ends, however it ends).
//
// Any thread; one object per name and process.

#include <memory>
#include <string_view>

namespace platform {

class NamedMutex {
 public:
  // Creates the mutex and tries to own it. already_existed tells whether
  // another process owns it; the object is returned either way, and nothing
  // only when the lock file cannot be made.
  static std::unique_ptr<NamedMutex> Create(std::string_view name, bool* already_existed);
  ~NamedMutex();
  NamedMutex(const NamedMutex&) = delete;
  NamedMutex& operator=(const NamedMutex&) = delete;

 private:
  explicit NamedMutex(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace platform
