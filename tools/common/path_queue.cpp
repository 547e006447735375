/*
 * Each operation holds the one mutex throughout, so Pop tests and removes in a single step, while
 * a returned Size may already be stale.
 */
#include "tools/common/path_queue.h"

namespace tools {

void PathQueue::Push(std::string path) {
  std::lock_guard lock(mutex_);
  paths_.push_back(std::move(path));
}

std::optional<std::string> PathQueue::Pop() {
  std::lock_guard lock(mutex_);
  if (paths_.empty()) return std::nullopt;
  std::string path = std::move(paths_.front());
  paths_.pop_front();
  return path;
}

size_t PathQueue::Size() const {
  std::lock_guard lock(mutex_);
  return paths_.size();
}

}  // namespace tools
