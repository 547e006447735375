#pragma once
// Turns the browser's network events into element records as the
// interception library reports them: one element per request and per
// redirect hop, delivered again each time it progresses (request sent,
// response headers, finished or failed), under the same id.
//
// Times, on the browser's clock (browser/monotonic_clock.h), in milliseconds
// from the tab's navigation start: when Chromium issued the top-level
// document request (Network.requestWillBeSent), the origin the page's
// milestones count from too. An element starts when Chromium issued it; the
// phases block (Chromium's own queueing from the issue to its network
// stack's first step, as DevTools and HAR show it), DNS, connect (without
// SSL), SSL, send, wait (sendEnd to headers received) and receive (headers
// received to finish) come from its ResourceTiming. Every point is cut down
// to whole milliseconds on that one time line, so that start and phases end
// where the finish does, cut down, and no phase is shorter than its true
// length cut down. Chromium's own time of the request (requestTime to
// finish) is reported beside them. The DNS and new-connection flags say
// whether the lookup and the connecting took whole milliseconds, as stored
// pages rebuild them from the times.
//
// Every value is one a saved page keeps as it is, so that a chart shows a
// page the same live and reopened: texts are cut, on whole characters, to
// the widths of the stored record (the content type to 63 bytes, the status
// text to 7, the others to 65535), and the server's address is dotted IPv4
// text or "0.0.0.0".
//
// Not thread-safe: one owner feeds it in event order.

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "browser/network_listener.h"

namespace hook_browser {

// Progress of an element, in the record's state field.
enum ElementState {
  kRequestSent = 1,
  kResponseReceived = 2,
  kFinished = 4,  // what records rebuilt from a stored page carry too
  kFailed = 5,
};

struct CapturedElement {
  int state = kRequestSent;
  int id = 0;
  std::string url;
  std::string file_type;      // content type; application/octet-stream when the answer gave none
  std::string response_code;  // status code as text
  std::string server_ip;      // dotted IPv4 once answered; 0.0.0.0 when there is none
  std::string request_header;
  std::string response_header;
  int download_size = 0;
  int chromium_total_ms = 0;  // Chromium's own time of the request
  bool dns_lookup = false;    // the DNS phase took whole milliseconds
  bool new_connection = false;  // the connect phase did
  int start_time = 0;
  int block = 0, dns = 0, connect = 0, ssl = 0, send = 0, wait = 0, receive = 0;
};

class NetworkElementBuilder {
 public:
  using Emit = std::function<void(const CapturedElement&)>;
  explicit NetworkElementBuilder(Emit emit) : emit_(std::move(emit)) {}

  void Handle(const browser::NetworkEvent& event);

  // A new capture period: every request seen so far is forgotten, except a
  // top-level document request still waiting for its answer, which is the
  // navigation the new period is opened for.
  void StartPeriod();

 private:
  // Hands an element on as a saved page keeps it: each text cut to the
  // width its stored record has, so that the charts show the same live and
  // reopened.
  void Deliver(const CapturedElement& element);
  struct Tracked {
    CapturedElement element;
    std::string tab_id;
    double issued = 0;  // requestWillBeSent's timestamp, seconds
    nlohmann::json timing;
    bool top_document = false;
    bool answered = false;
    bool response_headers_raw = false;
  };

  void OnRequest(const browser::NetworkEvent& event);
  void OnRequestExtra(const std::string& key, const nlohmann::json& params);
  void OnResponse(Tracked& tracked, const nlohmann::json& response, double finish);
  void OnResponseExtra(Tracked& tracked, const nlohmann::json& params);
  void Finish(const std::string& key, const nlohmann::json& params, bool failed);
  void ApplyTimes(Tracked& tracked, double finish);

  Emit emit_;
  int next_id_ = 1;
  std::map<std::string, Tracked> requests_;                // tab id + request id
  std::map<std::string, nlohmann::json> early_request_headers_;  // ExtraInfo before its request
  std::map<std::string, double> navigation_start_;         // tab id -> seconds
};

}  // namespace hook_browser
