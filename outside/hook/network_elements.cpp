#include "outside/hook/network_elements.h"

#include <arpa/inet.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "browser/json_fields.h"
#include "platform/text.h"

namespace hook_browser {
namespace {

using browser::Field;
using browser::NumberField;
using browser::StringField;

std::string RequestKey(const browser::NetworkEvent& event) {
  return event.tab_id + "\n" + StringField(event.params, "requestId");
}

bool IsHttp(const std::string& url) { return url.starts_with("http://") || url.starts_with("https://"); }

std::string PathOf(const std::string& url) {
  size_t host = url.find("://");
  size_t path = host == std::string::npos ? std::string::npos : url.find('/', host + 3);
  std::string result = path == std::string::npos ? "/" : url.substr(path);
  size_t fragment = result.find('#');
  return fragment == std::string::npos ? result : result.substr(0, fragment);
}

std::string HeaderLinesText(const nlohmann::json& headers) {
  std::string text;
  if (!headers.is_object()) return text;
  for (auto it = headers.begin(); it != headers.end(); ++it) {
    text += it.key() + ": " + (it->is_string() ? it->get<std::string>() : it->dump()) + "\r\n";
  }
  return text;
}

std::string RequestHeaderText(const std::string& method, const std::string& url, const nlohmann::json& headers) {
  return method + " " + PathOf(url) + " HTTP/1.1\r\n" + HeaderLinesText(headers) + "\r\n";
}

std::string HeaderValue(const nlohmann::json& headers, std::string_view name) {
  if (!headers.is_object()) return {};
  for (auto it = headers.begin(); it != headers.end(); ++it) {
    if (platform::EqualsIgnoringCase(it.key(), name) && it->is_string()) return it->get<std::string>();
  }
  return {};
}

// Numbers from the pipe are doubles of any size, sizes and times included:
// each is cut toward zero and saturated at the int range; not a number
// reads as 0.
int SaturatedInt(double value) {
  if (std::isnan(value)) return 0;
  if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (value <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(value);
}

int SaturatedInt(int64_t value) { return static_cast<int>(std::clamp<int64_t>(value, INT_MIN, INT_MAX)); }

int NumberAsInt(const nlohmann::json& object, std::string_view name) {
  return SaturatedInt(NumberField(object, name));
}

// Whole milliseconds, cut down as a clock would show them; the epsilon keeps
// a value such as 300 from reading as 299.99999.
int CutToMilliseconds(double milliseconds) { return SaturatedInt(std::floor(milliseconds + 1e-6)); }

int Milliseconds(double seconds) { return CutToMilliseconds(seconds * 1000); }

// The server's address as the record carries it: dotted IPv4 text, and
// "0.0.0.0" for none or another kind (IPv6), as a saved page rebuilds it.
std::string IPv4Text(const std::string& address) {
  in_addr parsed{};
  return inet_pton(AF_INET, address.c_str(), &parsed) == 1 ? address : "0.0.0.0";
}

// What a saved page keeps of each text: the widths of its stored record.
constexpr size_t kFileTypeBytes = 63;
constexpr size_t kResponseCodeBytes = 7;
constexpr size_t kTextBytes = 65535;

bool Fits(const std::string& text, size_t bytes) { return text.size() <= bytes; }

void Cut(std::string& text, size_t bytes) { text.resize(platform::CutUtf8(text, bytes).size()); }

}  // namespace

void NetworkElementBuilder::Deliver(const CapturedElement& element) {
  if (Fits(element.file_type, kFileTypeBytes) && Fits(element.response_code, kResponseCodeBytes) &&
      Fits(element.url, kTextBytes) && Fits(element.request_header, kTextBytes) &&
      Fits(element.response_header, kTextBytes)) {
    emit_(element);
    return;
  }
  CapturedElement kept = element;
  Cut(kept.file_type, kFileTypeBytes);
  Cut(kept.response_code, kResponseCodeBytes);
  for (std::string* text : {&kept.url, &kept.request_header, &kept.response_header}) Cut(*text, kTextBytes);
  emit_(kept);
}

void NetworkElementBuilder::Handle(const browser::NetworkEvent& event) {
  const std::string key = RequestKey(event);
  const nlohmann::json& params = event.params;
  if (event.method == "Network.requestWillBeSent") {
    OnRequest(event);
    return;
  }
  if (event.method == "Network.requestWillBeSentExtraInfo") {
    OnRequestExtra(key, params);
    return;
  }
  auto it = requests_.find(key);
  if (it == requests_.end()) return;  // not ours, or of a period that ended
  Tracked& tracked = it->second;
  if (event.method == "Network.responseReceived") {
    const nlohmann::json& response = Field(params, "response");
    const nlohmann::json& timing = Field(response, "timing");
    OnResponse(tracked, response, NumberField(timing, "requestTime") + NumberField(timing, "receiveHeadersEnd") / 1000);
    tracked.element.state = kResponseReceived;
    Deliver(tracked.element);
  } else if (event.method == "Network.responseReceivedExtraInfo") {
    OnResponseExtra(tracked, params);
  } else if (event.method == "Network.loadingFinished") {
    Finish(key, params, false);
  } else if (event.method == "Network.loadingFailed") {
    Finish(key, params, true);
  }
}

void NetworkElementBuilder::OnRequest(const browser::NetworkEvent& event) {
  const nlohmann::json& params = event.params;
  const nlohmann::json& request = Field(params, "request");
  const std::string key = RequestKey(event);
  const std::string url = StringField(request, "url");
  const double timestamp = NumberField(params, "timestamp");
  bool top_document = StringField(params, "type") == "Document" && StringField(params, "frameId") == event.tab_id &&
                      StringField(params, "requestId") == StringField(params, "loaderId");
  bool redirect = false;
  auto it = requests_.find(key);
  if (it != requests_.end() && params.contains("redirectResponse")) {
    // The previous hop ends here with the redirect as its response.
    Tracked& hop = it->second;
    const nlohmann::json& response = Field(params, "redirectResponse");
    OnResponse(hop, response, timestamp);
    hop.element.download_size = NumberAsInt(response, "encodedDataLength");
    hop.element.state = kFinished;
    ApplyTimes(hop, timestamp);
    Deliver(hop.element);
    top_document = hop.top_document;
    redirect = true;
    requests_.erase(it);
  }
  if (!IsHttp(url)) return;
  if (top_document && !redirect) navigation_start_[event.tab_id] = timestamp;

  Tracked tracked;
  tracked.tab_id = event.tab_id;
  tracked.issued = timestamp;
  tracked.top_document = top_document;
  tracked.element.id = next_id_++;
  tracked.element.url = url;
  tracked.element.request_header = RequestHeaderText(StringField(request, "method", "GET"), url, Field(request, "headers"));
  auto early = early_request_headers_.find(key);
  if (early != early_request_headers_.end()) {
    tracked.element.request_header = RequestHeaderText(StringField(request, "method", "GET"), url, early->second);
    early_request_headers_.erase(early);
  }
  ApplyTimes(tracked, timestamp);
  Deliver(tracked.element);
  requests_[key] = std::move(tracked);
}

void NetworkElementBuilder::OnRequestExtra(const std::string& key, const nlohmann::json& params) {
  const nlohmann::json& headers = Field(params, "headers");
  auto it = requests_.find(key);
  // Headers of a request not seen yet (or of the next redirect hop, when the
  // current hop already has its own) wait for it.
  if (it == requests_.end() || it->second.element.state != kRequestSent || it->second.answered) {
    early_request_headers_[key] = headers;
    return;
  }
  Tracked& tracked = it->second;
  std::string first_line = tracked.element.request_header.substr(0, tracked.element.request_header.find("\r\n") + 2);
  tracked.element.request_header = first_line + HeaderLinesText(headers) + "\r\n";
}

void NetworkElementBuilder::OnResponse(Tracked& tracked, const nlohmann::json& response, double finish) {
  CapturedElement& element = tracked.element;
  element.response_code = std::to_string(NumberAsInt(response, "status"));
  element.file_type = HeaderValue(Field(response, "headers"), "Content-Type");
  if (element.file_type.empty()) element.file_type = StringField(response, "mimeType");
  // A response without a type is taken as HTTP has a recipient take it.
  if (element.file_type.empty()) element.file_type = "application/octet-stream";
  element.server_ip = IPv4Text(StringField(response, "remoteIPAddress"));
  if (!tracked.response_headers_raw) {
    std::string text = StringField(response, "headersText");
    element.response_header = !text.empty() ? text
                                            : "HTTP/1.1 " + element.response_code + " " +
                                                  StringField(response, "statusText") + "\r\n" +
                                                  HeaderLinesText(Field(response, "headers")) + "\r\n";
  }
  const nlohmann::json& timing = Field(response, "timing");
  if (timing.is_object()) tracked.timing = timing;
  tracked.answered = true;
  ApplyTimes(tracked, finish);
}

void NetworkElementBuilder::OnResponseExtra(Tracked& tracked, const nlohmann::json& params) {
  std::string text = StringField(params, "headersText");
  if (text.empty()) {
    text = "HTTP/1.1 " + std::to_string(NumberAsInt(params, "statusCode")) + "\r\n" +
           HeaderLinesText(Field(params, "headers")) + "\r\n";
  }
  tracked.element.response_header = text;
  tracked.response_headers_raw = true;
  if (tracked.answered) Deliver(tracked.element);
}

void NetworkElementBuilder::Finish(const std::string& key, const nlohmann::json& params, bool failed) {
  auto it = requests_.find(key);
  Tracked& tracked = it->second;
  tracked.element.state = failed ? kFailed : kFinished;
  if (!failed) tracked.element.download_size = NumberAsInt(params, "encodedDataLength");
  ApplyTimes(tracked, NumberField(params, "timestamp"));
  Deliver(tracked.element);
  requests_.erase(it);
}

void NetworkElementBuilder::ApplyTimes(Tracked& tracked, double finish) {
  CapturedElement& element = tracked.element;
  auto navigation = navigation_start_.find(tracked.tab_id);
  const double origin = navigation == navigation_start_.end() ? tracked.issued : navigation->second;
  // Every point in milliseconds from the origin; Chromium's stamps are in
  // seconds, its ResourceTiming in milliseconds from requestTime.
  auto since_origin = [origin](double seconds) { return (seconds - origin) * 1000; };
  const nlohmann::json& timing = tracked.timing;
  const double base = NumberField(timing, "requestTime", 0);
  const bool timed = timing.is_object() && base > 0;
  const double request_time = since_origin(base);
  // A point Chromium did not reach is -1 there, not a number here.
  auto present = [&](const char* name) { return NumberField(timing, name, -1) >= 0; };
  auto at = [&](const char* name) {
    return present(name) ? request_time + NumberField(timing, name) : std::nan("");
  };
  const bool looked_up = present("dnsStart");
  const bool connected = present("connectStart");
  double points[8];
  points[0] = since_origin(tracked.issued);
  // Chromium's own queueing, from the issue to its network stack's first
  // step, is blocking.
  points[1] = looked_up ? at("dnsStart") : connected ? at("connectStart") : at("sendStart");
  if (std::isnan(points[1])) points[1] = request_time;
  points[2] = looked_up ? at("dnsEnd") : points[1];
  points[3] = !connected ? points[2] : present("sslStart") ? at("sslStart") : at("connectEnd");
  points[4] = connected ? at("connectEnd") : points[3];
  points[5] = at("sendEnd");
  points[6] = at("receiveHeadersEnd");
  // Without network timing (a cached answer, an early failure) all of it
  // after the issue is receiving.
  if (!timed) std::fill(points + 1, points + 7, points[0]);
  points[7] = since_origin(finish);
  // One time line, each point cut down to whole milliseconds: the start and
  // the phases are the steps between the cut points, so the element ends at
  // its finish cut down, and no phase is shorter than its own length cut
  // down.
  int cut[8];
  for (int i = 0; i < 8; ++i) {
    // A point that is missing, earlier than the one before or not a number
    // takes the one before.
    if (i > 0 && !(points[i] >= points[i - 1])) points[i] = points[i - 1];
    cut[i] = CutToMilliseconds(points[i]);
  }
  element.start_time = cut[0];
  int* phases[7] = {&element.block, &element.dns, &element.connect, &element.ssl,
                    &element.send,  &element.wait, &element.receive};
  for (int i = 0; i < 7; ++i) *phases[i] = SaturatedInt(int64_t{cut[i + 1]} - cut[i]);
  // Stored pages rebuild the flags from these times: a lookup or a connect
  // that took no whole millisecond counts as none, live as well.
  element.dns_lookup = element.dns > 0;
  element.new_connection = element.connect > 0;
  element.chromium_total_ms = timed ? Milliseconds(finish - base) : element.receive;
}

void NetworkElementBuilder::StartPeriod() {
  for (auto it = requests_.begin(); it != requests_.end();) {
    bool pending_navigation = it->second.top_document && !it->second.answered;
    it = pending_navigation ? std::next(it) : requests_.erase(it);
  }
  early_request_headers_.clear();
}

}  // namespace hook_browser
