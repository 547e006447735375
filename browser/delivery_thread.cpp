/*
 * Runs posted closures one at a time: Post queues them under lock_ and wakes Run, which takes out
 * the front one and calls it with the lock released.
 */
#include "browser/delivery_thread.h"

namespace browser {

DeliveryThread::DeliveryThread() : thread_([this] { Run(); }) {}

DeliveryThread::~DeliveryThread() { Shutdown(); }

void DeliveryThread::Post(std::function<void()> closure) {
  std::lock_guard<std::mutex> guard(lock_);
  if (stopping_) return;
  closures_.push_back(std::move(closure));
  wake_.notify_one();
}

void DeliveryThread::Shutdown() {
  // Filled under lock_ but destroyed only at return, with the lock released, so a dropped
  // closure's destructor may call Post.
  std::deque<std::function<void()>> dropped;
  {
    std::lock_guard<std::mutex> guard(lock_);
    stopping_ = true;
    dropped.swap(closures_);
    wake_.notify_one();
  }
  if (thread_.joinable() && !IsCurrentThread()) thread_.join();
}

void DeliveryThread::Run() {
  for (;;) {
    std::function<void()> next;
    {
      std::unique_lock<std::mutex> guard(lock_);
      wake_.wait(guard, [this] { return stopping_ || !closures_.empty(); });
      if (stopping_) return;
      next = std::move(closures_.front());
      closures_.pop_front();
    }
    next();
  }
}

}  // namespace browser
