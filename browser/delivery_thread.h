#pragma once
// A thread of its own that runs posted closures one after another in the
// order they were posted. Network events of the browser are delivered on it,
// away from both the reader thread and the main loop.
//
// Post may be called on any thread. Shutdown (or the destructor) drops what
// has not run yet, lets a running closure finish and joins the thread; it
// must not be called from a closure of this thread.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace browser {

class DeliveryThread {
 public:
  DeliveryThread();
  ~DeliveryThread();
  DeliveryThread(const DeliveryThread&) = delete;
  DeliveryThread& operator=(const DeliveryThread&) = delete;

  void Post(std::function<void()> closure);
  void Shutdown();
  bool IsCurrentThread() const { return std::this_thread::get_id() == thread_.get_id(); }

 private:
  void Run();

  std::mutex lock_;  // guards closures_ and stopping_
  std::condition_variable wake_;
  std::deque<std::function<void()>> closures_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace browser
