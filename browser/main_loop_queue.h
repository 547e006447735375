#pragma once
// Runs closures on the GLib main loop (the default main context), one after
// another in the order they were posted, from whatever thread posted them.
// Page events of the browser reach the programs this way, on the thread that
// owns their windows.
//
// Make the queue on the main loop's thread. Post may be called on any thread. Shutdown (or the destructor) drops what
// has not run yet; call it on the main loop's thread, so that no closure is
// running at that moment. A closure that runs a nested main loop holds up the
// closures after it until it returns: events stay in order.

#include <functional>
#include <memory>
#include <thread>

namespace browser {

class MainLoopQueue {
 public:
  MainLoopQueue();
  ~MainLoopQueue();
  MainLoopQueue(const MainLoopQueue&) = delete;
  MainLoopQueue& operator=(const MainLoopQueue&) = delete;

  void Post(std::function<void()> closure);
  void Shutdown();
  // Whether the caller runs on the thread the queue was made on, the one
  // whose main loop runs the closures.
  bool OnItsThread() const { return std::this_thread::get_id() == home_; }

 private:
  struct State;
  std::shared_ptr<State> state_;
  const std::thread::id home_ = std::this_thread::get_id();
};

}  // namespace browser
