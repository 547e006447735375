#pragma once
// Runs closures on the GLib main loop (the default main context), one after
// another in the order they were posted, from whatever thread posted them.
// Page events of the browser reach the programs this way, on the thread that
// owns their windows.
//
// Post may be called on any thread. Shutdown (or the destructor) drops what
// has not run yet; call it on the main loop's thread, so that no closure is
// running at that moment. A closure that runs a nested main loop holds up the
// closures after it until it returns: events stay in order.

#include <functional>
#include <memory>

namespace browser {

class MainLoopQueue {
 public:
  MainLoopQueue();
  ~MainLoopQueue();
  MainLoopQueue(const MainLoopQueue&) = delete;
  MainLoopQueue& operator=(const MainLoopQueue&) = delete;

  void Post(std::function<void()> closure);
  void Shutdown();

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace browser
