// The browser's network events as the capture receives them. The input is
// what the DevTools pipe carries: messages separated by zero bytes, each
// read as the connection reads it; every "Network.*" event goes, under the
// tab of its session, to the element builder of the interception library's
// stand-in. An empty message stands for a new capture period (a page load
// starting the capture again).
#include <nlohmann/json.hpp>
#include <string>

#include "browser/json_fields.h"
#include "fuzz/fuzz_support.h"
#include "outside/hook/network_elements.h"

namespace {

void HandleMessage(hook_browser::NetworkElementBuilder& builder, std::string_view text) {
  if (text.empty()) {
    builder.StartPeriod();
    return;
  }
  nlohmann::json message = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!message.is_object()) return;
  std::string method = browser::StringField(message, "method");
  if (!method.starts_with("Network.")) return;
  browser::NetworkEvent event{browser::StringField(message, "sessionId"), std::move(method), {}};
  if (message.contains("params")) event.params = std::move(message["params"]);
  builder.Handle(event);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input = fuzz_support::AsText(data, size);
  hook_browser::NetworkElementBuilder builder([](const hook_browser::CapturedElement&) {});
  for (size_t start = 0; start <= input.size();) {
    size_t end = input.find('\0', start);
    if (end == std::string_view::npos) end = input.size();
    HandleMessage(builder, input.substr(start, end - start));
    start = end + 1;
  }
  return 0;
}
