#pragma once
// A first-in, first-out queue of full paths shared by a tool's window
// thread (which appends what the user chose or dropped) and its worker
// (which takes paths off the front). One lock guards it; any thread.

#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <string>

namespace tools {

class PathQueue {
 public:
  void Push(std::string path);
  // The oldest path, removed from the queue; nullopt when empty.
  std::optional<std::string> Pop();
  size_t Size() const;
  bool Empty() const { return Size() == 0; }

 private:
  mutable std::mutex mutex_;
  std::deque<std::string> paths_;
};

}  // namespace tools
