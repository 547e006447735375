/*
 * Builds a fixed page for tests by turning plain specs into host-style records and filing them
 * into a PageRecord. The specs hold their own strings, while the records hold pointers, so a
 * Delivery stores copies of the texts and must live as long as its records are read. SiteView runs
 * the whole path: reset with the settings, add the elements, set the milestones, take the view.
 */
#pragma once
// Test fixture: element records as the host delivers them, and one page of
// a small site (four hosts, seven content types, a failed request, an idle
// stretch and a request after document complete) that every chart test
// draws or computes from.

#include <array>
#include <deque>
#include <string>
#include <vector>

#include "outside/hook/http_hook_element.h"
#include "outside/plugins/page_record.h"

namespace chart_test {

// Filled by position in SitePage, so a field added or moved here shifts the values there. Times
// are in milliseconds, and start counts from the page's start.
struct ElementSpec {
  int id;
  std::string url, type, code, ip;
  int size;
  int start;
  std::array<int, chart::kPhaseCount> phases;  // block, dns, connect, ssl, send, wait, receive
  std::string request_header = "GET / HTTP/1.1\r\n";
  std::string response_header;
};

// Keeps the texts a delivered record points at.
class Delivery {
 public:
  const _HttpHookElementA& Make(const ElementSpec& spec) {
    // A deque leaves existing entries in place when it grows at the end, so references returned
    // earlier stay valid for the life of the Delivery.
    _HttpHookElementA& record = records_.emplace_back();
    // Members not set below keep their default values.
    record = {};
    record.state = 1;
    record.id = spec.id;
    record.url = Keep(spec.url);
    record.file_type = Keep(spec.type);
    record.response_code = Keep(spec.code);
    record.server_ip = Keep(spec.ip);
    record.request_header = Keep(spec.request_header);
    record.response_header = Keep(spec.response_header);
    record.download_size = spec.size;
    // The flags follow from the times: a spec with 30 ms of DNS counts as a lookup, one with 0
    // does not. A lookup that took 0 ms can't be expressed this way.
    record.dns_flag = spec.phases[chart::kDns] > 0;
    record.new_connection_flag = spec.phases[chart::kConnect] > 0;
    record.start_time = spec.start;
    record.block_time = spec.phases[0];
    record.dns_time = spec.phases[1];
    record.connect_time = spec.phases[2];
    record.ssl_time = spec.phases[3];
    record.send_time = spec.phases[4];
    record.wait_time = spec.phases[5];
    record.receive_time = spec.phases[6];
    return record;
  }

 private:
  // Copies the text, so the spec may go away first. The pointer stays good because a deque never
  // moves its strings at emplace_back; a vector could, and short texts stored inside the string
  // object would move with it.
  char* Keep(const std::string& text) { return texts_.emplace_back(text).data(); }
  std::deque<std::string> texts_;
  std::deque<_HttpHookElementA> records_;
};

// The response headers of compressed, cacheable elements; kPlain has neither a content encoding
// nor a max-age, only an ETag.
inline const char* kGzipCached =
    "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nCache-Control: max-age=3600\r\n";
inline const char* kPlain = "HTTP/1.1 200 OK\r\nETag: \"x1\"\r\n";

// Starts rise with the ids, so arrival order and time order agree. An element ends at its start
// plus the sum of its phases: the first at 0 + 253, the ninth at 760 + 246 = 1006. The tenth
// starts at 1500, which leaves 494 ms with nothing in flight. Changing a start or a phase can move
// these gaps and the end of the axis, 1580 + 150 = 1730.
inline std::vector<ElementSpec> SitePage() {
  return {
      {1,
       "http://www.example.test/",
       "text/html; charset=utf-8",
       "200",
       "10.0.0.5",
       24000,
       0,
       {2, 30, 40, 0, 1, 120, 60},
       "GET / HTTP/1.1\r\nCookie: a=1\r\n",
       "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\n"},
      {2,
       "http://www.example.test/static/site.css",
       "text/css",
       "200",
       "10.0.0.5",
       8000,
       260,
       {1, 0, 0, 0, 1, 40, 15},
       "GET /static/site.css HTTP/1.1\r\nCookie: a=1\r\n",
       kGzipCached},
      {3,
       "http://www.example.test/static/app.min.js",
       "application/javascript",
       "200",
       "10.0.0.5",
       52000,
       262,
       {2, 0, 35, 0, 1, 70, 90},
       "GET /static/app.min.js HTTP/1.1\r\n",
       kGzipCached},
      {4,
       "http://img.cdn.test/banner.jpg",
       "image/jpeg",
       "200",
       "93.184.216.34",
       180000,
       300,
       {3, 25, 30, 45, 1, 80, 200},
       "GET /banner.jpg HTTP/1.1\r\n",
       kPlain},
      {5,
       "http://img.cdn.test/logo.png",
       "image/png",
       "200",
       "93.184.216.34",
       6000,
       310,
       {4, 0, 0, 0, 1, 60, 20},
       "GET /logo.png HTTP/1.1\r\n",
       kGzipCached},
      {6,
       "http://img.cdn.test/icon.png",
       "image/png",
       "200",
       "93.184.216.34",
       2500,
       330,
       {20, 0, 28, 40, 1, 55, 10},
       "GET /icon.png HTTP/1.1\r\n",
       kGzipCached},
      {7,
       "http://api.example.test/data.json",
       "application/json",
       "200",
       "127.0.0.1",
       3000,
       700,
       {1, 18, 22, 0, 2, 150, 12},
       "POST /data.json HTTP/1.1\r\n",
       kPlain},
      {8,
       "http://www.example.test/missing.gif",
       "image/gif",
       "404",
       "10.0.0.5",
       300,
       720,
       {1, 0, 0, 0, 1, 35, 3},
       "GET /missing.gif HTTP/1.1\r\n",
       "HTTP/1.1 404 Not Found\r\nConnection: close\r\n"},
      {9,
       "http://fonts.cdn.test/noto.woff2",
       "font/woff2",
       "200",
       "93.184.216.40",
       41000,
       760,
       {2, 15, 20, 38, 1, 60, 110},
       "GET /noto.woff2 HTTP/1.1\r\n",
       kGzipCached},
      {10,
       "http://www.example.test/stats.js",
       "application/javascript",
       "200",
       "10.0.0.5",
       4000,
       1500,
       {1, 0, 0, 0, 1, 45, 14},
       "GET /stats.js HTTP/1.1\r\n",
       kPlain},
      {11,
       "http://ads.example.test/frame.html",
       "text/html",
       "200",
       "192.168.1.9",
       7000,
       1580,
       {1, 12, 16, 0, 1, 90, 30},
       "GET /frame.html HTTP/1.1\r\n",
       kPlain},
  };
}

// Falls while elements 3, 4 and 6 are still loading.
inline constexpr int kStartRender = 420;
// Falls before element 4, the largest, ends at 684.
inline constexpr int kFirstScreen = 650;
// Lies inside the long gap from 1006 to 1500, so elements 10 and 11 start after it.
inline constexpr int kDocumentComplete = 1380;

// The site page filed into a record, milestones included.
inline chart::PageView SiteView(const chart::ChartSettings& settings) {
  chart::PageRecord record;
  record.Reset(settings);
  // Declared outside the loop so that the texts outlast each AddElement call and the call to View.
  Delivery delivery;
  for (const ElementSpec& spec : SitePage()) record.AddElement(delivery.Make(spec));
  record.SetStartRender(kStartRender);
  record.SetFirstScreen(kFirstScreen);
  record.SetDocumentComplete(kDocumentComplete, "http://www.example.test/");
  return record.View();
}

}  // namespace chart_test
