// Element records from hand-made network events: the timing arithmetic,
// redirect hops and capture periods.

#include "outside/hook/network_elements.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

namespace hook_browser {
namespace {

// Serves as both the tab id and the frameId of the events; the builder takes a document for the
// tab's top one only when the two are equal.
constexpr char kTab[] = "TAB";

// Feeds hand-made events to one builder and keeps a copy of each delivery in order, so
// emitted_.back() is the latest state of the element delivered last.
class NetworkElementsTest : public testing::Test {
 protected:
  // The callback uses emitted_, which is constructed after builder_. That holds because the
  // builder's constructor only stores the callback and emits nothing.
  NetworkElementBuilder builder_{[this](const CapturedElement& element) { emitted_.push_back(element); }};
  std::vector<CapturedElement> emitted_;

  void Event(const std::string& method, nlohmann::json params) { builder_.Handle({kTab, method, std::move(params)}); }

  // A "Document" gets its own request id as loaderId, which makes it the tab's top document and
  // its timestamp the origin of the time line. Other types get loader "L" and leave the origin
  // alone. A non-null redirect makes the event first end the hop tracked under the same id.
  void Request(const std::string& id, const std::string& url, double timestamp, const std::string& type = "Image",
               nlohmann::json redirect = nullptr) {
    nlohmann::json params = {{"requestId", id},   {"loaderId", type == "Document" ? id : "L"},
                             {"frameId", kTab},   {"type", type},
                             {"timestamp", timestamp}, {"request", {{"url", url}, {"method", "GET"}, {"headers", {{"Accept", "*/*"}}}}}};
    if (!redirect.is_null()) params["redirectResponse"] = redirect;
    Event("Network.requestWillBeSent", params);
  }
  // The status is a double so that tests can pass values no int holds. The lower-case header name
  // relies on the builder's lookup ignoring case, and the header wins over mimeType. A null timing
  // leaves the element untimed, so all its time after the issue counts as receive. The
  // encodedDataLength here matters only for a redirect response; otherwise the size comes from
  // loadingFinished.
  static nlohmann::json Response(double status, nlohmann::json timing) {
    return {{"status", status},         {"statusText", "S"}, {"mimeType", "text/css"},
            {"headers", {{"content-type", "text/css; charset=utf-8"}}},
            {"remoteIPAddress", "127.0.0.1"}, {"timing", timing}, {"encodedDataLength", 120}};
  }
  static int PhaseSum(const CapturedElement& e) {
    return e.block + e.dns + e.connect + e.ssl + e.send + e.wait + e.receive;
  }
};

TEST_F(NetworkElementsTest, AnElementStartsWhenIssuedAndItsPhasesEndAtItsFinishOnTheNavigationsTimeLine) {
  Request("D", "http://a.test/", 100.0, "Document");
  // Issued 10 ms after the navigation, queued by Chromium for 120.4 ms, then
  // a fresh connection with DNS and TLS, fractions everywhere, small gaps
  // between the phases.
  nlohmann::json timing = {{"requestTime", 100.1304},   {"dnsStart", 1.4},   {"dnsEnd", 3.6},
                           {"connectStart", 3.7},       {"sslStart", 10.2},  {"sslEnd", 20.6},
                           {"connectEnd", 20.6},        {"sendStart", 21.1}, {"sendEnd", 21.4},
                           {"receiveHeadersEnd", 331.7}};
  // An Image does not move the origin, so its start counts from D's 100.0. Of the timing above,
  // sslEnd is not read at all, and sendStart would be read only if there were neither a lookup nor
  // a connect.
  Request("R", "http://a.test/style.css", 100.0100);
  Event("Network.responseReceived", {{"requestId", "R"}, {"response", Response(200, timing)}});
  Event("Network.loadingFinished",
        {{"requestId", "R"}, {"timestamp", 100.1304 + 0.3406}, {"encodedDataLength", 999}});

  const CapturedElement& done = emitted_.back();
  EXPECT_EQ(done.state, kFinished);
  EXPECT_EQ(done.url, "http://a.test/style.css");
  EXPECT_EQ(done.response_code, "200");
  EXPECT_EQ(done.file_type, "text/css; charset=utf-8");
  EXPECT_EQ(done.server_ip, "127.0.0.1");
  EXPECT_EQ(done.download_size, 999);
  // Points from the navigation's start: issued 10, DNS 131.8 to 134.0, SSL
  // from 140.6, connected 151.0, sent 151.8, headers 462.1, finished 471.0.
  EXPECT_EQ(done.start_time, 10);
  EXPECT_EQ(done.block, 121);  // Chromium's queueing and the step to the lookup
  // The cut points are 10, 131, 134, 140, 151, 151, 462 and 471, and each phase is the step
  // between two neighbours. The lookup took 2.2 ms but runs from 131 to 134, so it reads 3:
  // cutting points instead of lengths can lengthen a phase, and in return the sum stays exact.
  EXPECT_EQ(done.dns, 3);
  EXPECT_EQ(done.connect, 6);  // the gap before connecting included
  EXPECT_EQ(done.ssl, 11);
  // 151.0 and 151.8 are both cut to 151.
  EXPECT_EQ(done.send, 0);
  EXPECT_EQ(done.wait, 311);
  EXPECT_EQ(done.receive, 9);
  EXPECT_EQ(done.start_time + PhaseSum(done), 471);  // the finish
  // 340.6 ms cut down. It leaves out the 120.4 ms of queueing, which is why it is smaller than the
  // phase sum of 461.
  EXPECT_EQ(done.chromium_total_ms, 340);            // requestTime to finish
  EXPECT_TRUE(done.dns_lookup);
  EXPECT_TRUE(done.new_connection);
  EXPECT_NE(done.request_header.find("GET /style.css HTTP/1.1\r\nAccept: */*\r\n"), std::string::npos);
}

TEST_F(NetworkElementsTest, ThePagesDocumentStartsAtTheOriginWithItsQueueingAsBlock) {
  // Chromium holds the document request (while the program is asked about
  // the navigation) for 0.3 s before its network stack takes it.
  Request("D", "http://a.test/", 7.0, "Document");
  nlohmann::json timing = {
      {"requestTime", 7.3}, {"sendStart", 0.5}, {"sendEnd", 0.6}, {"receiveHeadersEnd", 4.0}};
  Event("Network.responseReceived", {{"requestId", "D"}, {"response", Response(200, timing)}});
  Event("Network.loadingFinished", {{"requestId", "D"}, {"timestamp", 7.305}, {"encodedDataLength", 10}});

  const CapturedElement& done = emitted_.back();
  EXPECT_EQ(done.start_time, 0);
  // With no lookup and no connect, blocking runs up to sendStart: 300 + 0.5, cut to 300. The
  // headers arrive at 304 and the finish is at 305, so wait is 4, receive is 1 and the other
  // phases are 0.
  EXPECT_EQ(done.block, 300);
  EXPECT_EQ(done.start_time + PhaseSum(done), 305);
}

// The flags follow the whole-millisecond times, as a stored page rebuilds
// them: a lookup or connect that took less counts as none.
TEST_F(NetworkElementsTest, TheLookupAndConnectionFlagsFollowTheirWholeMilliseconds) {
  struct Case {
    const char* name;
    double dns_start, dns_end, connect_start, connect_end;
    bool lookup, connection;
  };
  // Without an sslStart the connect phase runs from the end of the lookup to connectEnd: 5 - 2 = 3
  // in the first case. In the second case all four points are cut to 0. What counts is crossing a
  // whole millisecond, not the length alone: a lookup from 0.9 to 1.1 would read as 1 and set its
  // flag. A -1 marks a step that did not take place.
  const Case cases[] = {
      {"both took time", 0.0, 2.0, 2.0, 5.0, true, true},
      {"a lookup and a connect of no whole millisecond", 0.1, 0.2, 0.3, 0.6, false, false},
      {"neither happened", -1, -1, -1, -1, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    emitted_.clear();
    // The finish at the end of the previous round erased D, so the same id begins a fresh element
    // here and sets the origin again.
    Request("D", "http://a.test/", 1.0, "Document");
    nlohmann::json timing = {{"requestTime", 1.0},
                             {"dnsStart", c.dns_start},
                             {"dnsEnd", c.dns_end},
                             {"connectStart", c.connect_start},
                             {"connectEnd", c.connect_end},
                             {"sendStart", 6.0},
                             {"sendEnd", 6.0},
                             {"receiveHeadersEnd", 8.0}};
    Event("Network.responseReceived", {{"requestId", "D"}, {"response", Response(200, timing)}});
    Event("Network.loadingFinished", {{"requestId", "D"}, {"timestamp", 1.010}, {"encodedDataLength", 10}});
    const CapturedElement& done = emitted_.back();
    EXPECT_EQ(done.dns_lookup, c.lookup);
    EXPECT_EQ(done.new_connection, c.connection);
    EXPECT_EQ(done.dns_lookup, done.dns > 0);
    EXPECT_EQ(done.new_connection, done.connect > 0);
  }
}

TEST_F(NetworkElementsTest, EachRedirectHopIsAnElementOfItsOwn) {
  Request("D", "http://a.test/old", 50.0, "Document");
  nlohmann::json timing = {{"requestTime", 50.0}, {"sendStart", 1.0}, {"sendEnd", 1.0}, {"receiveHeadersEnd", 5.0}};
  nlohmann::json redirect = Response(302, timing);
  redirect["headers"] = {{"Location", "/new"}};
  // The same request id with a redirectResponse ends the first hop at 50.006 and starts the second
  // at that same moment under a new element id. The second hop stays a top document but does not
  // move the origin.
  Request("D", "http://a.test/new", 50.006, "Document", redirect);
  Event("Network.responseReceived", {{"requestId", "D"}, {"response", Response(200, nullptr)}});
  Event("Network.loadingFinished", {{"requestId", "D"}, {"timestamp", 50.010}, {"encodedDataLength", 10}});

  // Later deliveries overwrite earlier ones of the same id. Ids grow in order of request, so the
  // map's first entry is the old hop and its last the new one.
  std::map<int, CapturedElement> last;
  for (const CapturedElement& e : emitted_) last[e.id] = e;
  ASSERT_EQ(last.size(), 2u);
  const CapturedElement& first = last.begin()->second;
  const CapturedElement& second = last.rbegin()->second;
  EXPECT_EQ(first.url, "http://a.test/old");
  EXPECT_EQ(first.response_code, "302");
  EXPECT_EQ(first.state, kFinished);
  // Block 1 up to sendStart, wait 4 up to the headers at 5, and receive 1 up to the redirect at 6.
  EXPECT_EQ(PhaseSum(first), 6);
  EXPECT_EQ(second.url, "http://a.test/new");
  EXPECT_EQ(second.response_code, "200");
  EXPECT_EQ(second.start_time, 6);  // still counted from the first hop's start
}

TEST_F(NetworkElementsTest, ANewPeriodForgetsEverythingButThePendingNavigation) {
  Request("D1", "http://a.test/", 1.0, "Document");
  Event("Network.responseReceived", {{"requestId", "D1"}, {"response", Response(200, nullptr)}});
  Request("SLOW", "http://a.test/slow.png", 1.1);
  Request("D2", "http://a.test/next", 2.0, "Document");  // asked before the period changes
  // D1 is dropped because it was answered and SLOW because it is no top document; only D2 is both
  // a top document and unanswered.
  builder_.StartPeriod();
  emitted_.clear();

  // Late events of forgotten requests find no tracked entry and are ignored, so they cannot leak
  // into the new period.
  Event("Network.loadingFinished", {{"requestId", "SLOW"}, {"timestamp", 3.0}, {"encodedDataLength", 5}});
  Event("Network.loadingFinished", {{"requestId", "D1"}, {"timestamp", 3.0}, {"encodedDataLength", 5}});
  EXPECT_TRUE(emitted_.empty());
  Event("Network.responseReceived", {{"requestId", "D2"}, {"response", Response(200, nullptr)}});
  ASSERT_EQ(emitted_.size(), 1u);
  EXPECT_EQ(emitted_[0].url, "http://a.test/next");
}

TEST_F(NetworkElementsTest, OnlyHttpRequestsBecomeElements) {
  // The scheme check returns before an id is taken or anything is tracked, so later events of such
  // a request would be ignored as well.
  Request("X", "data:image/png;base64,AAAA", 1.0);
  Request("Y", "chrome-extension://x/y.js", 1.0);
  EXPECT_TRUE(emitted_.empty());
}

// What the browser reports is handed on as a saved page keeps it.
TEST_F(NetworkElementsTest, AnAnswerIsReportedAsASavedPageKeepsIt) {
  struct Case {
    const char* name;
    nlohmann::json headers;
    std::string mime_type, address;
    std::string want_type, want_ip;
  };
  // 73 ASCII bytes, so cutting at 63 bytes on whole characters gives the same text as substr(0,
  // 63) below.
  const std::string long_type = "application/vnd.openxmlformats-officedocument.presentationml.presentation";
  const Case cases[] = {
      {"as given", {{"Content-Type", "text/css"}}, "text/css", "127.0.0.1", "text/css", "127.0.0.1"},
      {"no type at all", nlohmann::json::object(), "", "10.0.0.2", "application/octet-stream", "10.0.0.2"},
      {"a type longer than a saved page keeps",
       {{"Content-Type", long_type}},
       "",
       "127.0.0.1",
       long_type.substr(0, 63),
       "127.0.0.1"},
      {"an IPv6 server", {{"Content-Type", "text/html"}}, "", "::1", "text/html", "0.0.0.0"},
      {"no address", {{"Content-Type", "text/html"}}, "", "", "text/html", "0.0.0.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    emitted_.clear();
    Request("D", "http://a.test/", 1.0, "Document");
    nlohmann::json response = Response(200, nullptr);
    // Replaces the whole header object: the content-type that Response() puts there would
    // otherwise supply the type in the "no type at all" case.
    response["headers"] = c.headers;
    response["mimeType"] = c.mime_type;
    // Neither "::1" nor an empty text parses as IPv4, so both come out as 0.0.0.0.
    response["remoteIPAddress"] = c.address;
    Event("Network.responseReceived", {{"requestId", "D"}, {"response", response}});
    Event("Network.loadingFinished", {{"requestId", "D"}, {"timestamp", 1.5}, {"encodedDataLength", 10}});
    EXPECT_EQ(emitted_.back().file_type, c.want_type);
    EXPECT_EQ(emitted_.back().server_ip, c.want_ip);
  }
}

// Numbers from the pipe are doubles of any size: each lands in its int field
// saturated at the field's range, never wrapped or undefined.
TEST_F(NetworkElementsTest, NumbersOutOfRangeSaturateInTheirFields) {
  const double kNaN = std::numeric_limits<double>::quiet_NaN();
  const double kInfinity = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    double size;    // encodedDataLength of loadingFinished
    double status;  // response status
    double finish;  // loadingFinished timestamp, seconds
    int want_size;
    const char* want_code;  // the saturated status, its text as a saved page keeps it
    int want_receive;  // the request was issued at 0 s
  };
  // The status is saturated first and then cut to 7 bytes as text: 1e300 becomes 2147483647 and
  // then "2147483", while the lower limit -2147483648 keeps its sign and one digit less. A finish
  // before the issue, or one that is not a number, takes the point before it, which gives a
  // receive of 0. The finish of 2147483.648 s is 2147483648 ms, one more than an int holds.
  const Case cases[] = {
      {"in range", 1000, 200, 0.5, 1000, "200", 500},
      {"a resource over 2 GiB", 3e9, 200, 1, INT_MAX, "200", 1000},
      {"beyond every integer", 1e300, 1e300, 1e300, INT_MAX, "2147483", INT_MAX},
      {"far below zero", -1e300, -1e300, -1e300, INT_MIN, "-214748", 0},
      {"just past the int range", 2147483648.0, 2147483648.0, 2147483.648, INT_MAX, "2147483", INT_MAX},
      {"infinite", kInfinity, -kInfinity, kInfinity, INT_MAX, "-214748", INT_MAX},
      {"not a number", kNaN, kNaN, kNaN, 0, "0", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    emitted_.clear();
    Request("D", "http://a.test/", 0.0, "Document");
    Event("Network.responseReceived", {{"requestId", "D"}, {"response", Response(c.status, nullptr)}});
    Event("Network.loadingFinished",
          {{"requestId", "D"}, {"timestamp", c.finish}, {"encodedDataLength", c.size}});
    // Stops here if nothing was delivered, since back() on an empty vector is undefined.
    ASSERT_FALSE(emitted_.empty());
    const CapturedElement& done = emitted_.back();
    EXPECT_EQ(done.download_size, c.want_size);
    EXPECT_EQ(done.response_code, c.want_code);
    EXPECT_EQ(done.receive, c.want_receive);
    EXPECT_EQ(done.start_time, 0);
  }
}

// Timing points far out of range saturate each phase instead of wrapping.
TEST_F(NetworkElementsTest, TimingPointsOutOfRangeSaturateThePhasesAndTheStart) {
  // Sets the origin to 0, so that R's start is its full 1e300 s and not a distance from its own
  // issue.
  Request("D", "http://a.test/", 0.0, "Document");
  Request("R", "http://a.test/big", 1e300);
  nlohmann::json timing = {
      {"requestTime", 1e300}, {"sendStart", 1.0}, {"sendEnd", 1e300}, {"receiveHeadersEnd", 1e300}};
  Event("Network.responseReceived", {{"requestId", "R"}, {"response", Response(200, timing)}});
  Event("Network.loadingFinished", {{"requestId", "R"}, {"timestamp", 1e300}, {"encodedDataLength", 1}});
  const CapturedElement& done = emitted_.back();
  // All of R's points lie far above the int range and are cut to INT_MAX, so the steps between
  // them are 0.
  EXPECT_EQ(done.start_time, INT_MAX);
  for (int phase : {done.block, done.dns, done.connect, done.ssl, done.send, done.wait, done.receive}) {
    EXPECT_GE(phase, 0);
  }
  // The finish and requestTime are the same 1e300, so their difference is 0 before any saturation.
  EXPECT_EQ(done.chromium_total_ms, 0);
}

}  // namespace
}  // namespace hook_browser
