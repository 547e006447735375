/*
 * Queues each event for the delivery thread, which looks up the listener only when the event's
 * turn comes, under the lock SetListener takes.
 */
#include "browser/network_feed.h"

#include <memory>

namespace browser {

void NetworkFeed::SetListener(NetworkListener* listener) {
  // From inside a delivery the lock is already ours.
  if (thread_.IsCurrentThread()) {
    listener_ = listener;
    return;
  }
  std::lock_guard<std::mutex> guard(listener_lock_);
  listener_ = listener;
}

void NetworkFeed::Deliver(NetworkEvent&& event) {
  // Shared, so copying the closure does not copy the JSON.
  auto shared = std::make_shared<NetworkEvent>(std::move(event));
  thread_.Post([this, shared] {
    std::lock_guard<std::mutex> guard(listener_lock_);
    if (listener_ != nullptr) listener_->OnNetworkEvent(*shared);
  });
}

}  // namespace browser
