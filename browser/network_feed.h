#pragma once
// Hands network events to the one NetworkListener of a browser on a delivery
// thread of its own. Deliver is called by the reader thread and only queues;
// SetListener may be called on any thread and returns once no call into the
// previous listener is running or can start any more.

#include <mutex>

#include "browser/delivery_thread.h"
#include "browser/network_listener.h"

namespace browser {

class NetworkFeed {
 public:
  void SetListener(NetworkListener* listener);
  void Deliver(NetworkEvent&& event);
  void Shutdown() { thread_.Shutdown(); }

 private:
  std::mutex listener_lock_;  // held while the listener runs
  NetworkListener* listener_ = nullptr;
  DeliveryThread thread_;
};

}  // namespace browser
