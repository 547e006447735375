#pragma once
// Network events of every tab of a browser, as Chromium sends them
// (Network.requestWillBeSent, responseReceived, the ExtraInfo events,
// dataReceived, loadingFinished, loadingFailed...). They are delivered in
// the order Chromium sent them, on the browser's network delivery thread, the
// only thread that calls a NetworkListener.

#include <nlohmann/json.hpp>
#include <string>

namespace browser {

struct NetworkEvent {
  std::string tab_id;  // the target id of the tab (Tab::id())
  std::string method;  // "Network.loadingFinished"...
  nlohmann::json params;
};

class NetworkListener {
 public:
  virtual ~NetworkListener() = default;
  virtual void OnNetworkEvent(const NetworkEvent& event) = 0;
};

}  // namespace browser
