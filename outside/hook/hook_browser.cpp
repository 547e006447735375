#include "outside/hook/hook_browser.h"

#include <atomic>
#include <mutex>
#include <string>
#include <string_view>

#include "browser/browser.h"
#include "browser/header_lines.h"
#include "outside/hook/http_hook.h"
#include "outside/hook/network_elements.h"
#include "platform/debug_trace.h"

namespace hook_browser {
namespace {

void DeliverToSink(const CapturedElement& element);

// Feeds the browser's network events into the element builder.
class NetworkCapture : public browser::NetworkListener {
 public:
  void OnNetworkEvent(const browser::NetworkEvent& event) override;
};

struct HookState {
  // Held while an event is turned into elements and delivered, and by every
  // call that changes what a delivery sees; so a call that returns has no
  // delivery of the old state still running.
  std::mutex lock;
  browser::Browser* browser = nullptr;
  IHttpElementSink* sink = nullptr;
  bool attached = false;
  std::atomic<bool> hooking{false};
  NetworkElementBuilder builder{DeliverToSink};
  NetworkCapture capture;

  // Window thread only: what the coming page loads send.
  browser::RequestOptions request_options;
};

HookState& State() {
  static HookState state;
  return state;
}

void NetworkCapture::OnNetworkEvent(const browser::NetworkEvent& event) {
  std::lock_guard<std::mutex> guard(State().lock);
  State().builder.Handle(event);
}

// Called under the state's lock, from the builder.
void DeliverToSink(const CapturedElement& element) {
  HookState& state = State();
  if (!state.hooking || state.sink == nullptr || !state.attached) return;
  _HttpHookElementA record = {};
  record.state = element.state;
  record.id = element.id;
  record.url = const_cast<char*>(element.url.c_str());
  record.file_type = const_cast<char*>(element.file_type.c_str());
  record.response_code = const_cast<char*>(element.response_code.c_str());
  record.server_ip = const_cast<char*>(element.server_ip.c_str());
  record.request_header = const_cast<char*>(element.request_header.c_str());
  record.response_header = const_cast<char*>(element.response_header.c_str());
  record.download_size = element.download_size;
  record.library_value_44 = element.chromium_total_ms;
  record.dns_flag = element.dns_lookup;
  record.new_connection_flag = element.new_connection;
  record.start_time = element.start_time;
  record.block_time = element.block;
  record.dns_time = element.dns;
  record.connect_time = element.connect;
  record.ssl_time = element.ssl;
  record.send_time = element.send;
  record.wait_time = element.wait;
  record.receive_time = element.receive;
  state.sink->OnHttpElement(&record);
}

// What a refused header line may show of itself in a trace: its name, never
// its value (which may be a secret); "(no name)" for a line without a colon.
// Control characters become "?".
std::string HeaderNameOf(std::string_view line) {
  const size_t colon = line.find(':');
  if (colon == std::string_view::npos) return "(no name)";
  std::string name(line.substr(0, colon));
  for (char& c : name) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  }
  return name;
}

void ApplyRequestOptions() {
  HookState& state = State();
  browser::Browser* browser;
  {
    std::lock_guard<std::mutex> guard(state.lock);
    browser = state.attached ? state.browser : nullptr;
  }
  if (browser != nullptr && !browser->SetRequestOptions(state.request_options)) {
    DebugTrace("+++++request options: the browser is gone+++++\n");
  }
}

}  // namespace

void UseBrowser(browser::Browser* browser) {
  std::lock_guard<std::mutex> guard(State().lock);
  State().browser = browser;
}

}  // namespace hook_browser

using hook_browser::State;

bool HttpDetoursAttach() {
  browser::Browser* browser;
  {
    std::lock_guard<std::mutex> guard(State().lock);
    browser = State().browser;
    if (browser == nullptr) return false;
    State().attached = true;
  }
  browser->SetNetworkListener(&State().capture);
  return true;
}

void HttpDetoursDetach() {
  browser::Browser* browser;
  {
    std::lock_guard<std::mutex> guard(State().lock);
    browser = State().browser;
    State().attached = false;
    State().hooking = false;
  }
  // Returns once no delivery runs any more.
  if (browser != nullptr) browser->SetNetworkListener(nullptr);
}

void SetHttpHook(IHttpElementSink* sink) {
  std::lock_guard<std::mutex> guard(State().lock);
  State().sink = sink;
}

void HttpHook_Init() {
  std::lock_guard<std::mutex> guard(State().lock);
  State().builder.StartPeriod();
  State().hooking = true;
}

void HttpHook_Release() {
  std::lock_guard<std::mutex> guard(State().lock);
  State().hooking = false;
}

bool IsHooking() { return State().hooking; }

void SetModHttpHeader(const char* header, int mode) {
  // Both modes set the typed headers, replacing a header of the same name.
  if (header == nullptr || (mode != 1 && mode != 2)) return;
  browser::HeaderLines lines = browser::ParseHeaderLines(header);
  for (const std::string& refused : lines.refused) {
    DebugTrace("+++++custom header line refused: %s+++++\n", hook_browser::HeaderNameOf(refused).c_str());
  }
  State().request_options.extra_headers = std::move(lines.headers);
  hook_browser::ApplyRequestOptions();
}

void CancleModHttpHeader() {
  State().request_options.extra_headers.clear();
  hook_browser::ApplyRequestOptions();
}

void SetExtendMethod(int /*method*/, int /*option*/, int disable_cache) {
  State().request_options.cache_disabled = disable_cache != 0;
  hook_browser::ApplyRequestOptions();
}
