/*
 * Checks the client's results, error codes, limits and the bytes it sends. The pure helpers for
 * URLs, the Host header and throttling are tested first, without a network. The fixture's tests
 * then talk to a local HTTP server, some of whose handlers keep the request they saw, while raw
 * servers with a fixed answer play cut-off, silent or malformed peers. Where the body is read in
 * the calling thread, the results are final once Run returns; where it has its own thread, the
 * test waits for the read to end before it looks at the body.
 */
#include "launcher/timed_request.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>
#include <vector>

#include "browser/testing/browser_fixture.h"
#include "launcher/testing/raw_server.h"
#include "launcher/testing/scoped_environment.h"
#include "testing/test_home.h"

namespace launcher {
namespace {

using browser_testing::LocalServer;
using launcher_testing::RawServer;
using launcher_testing::ScopedEnvironment;

TEST(SplitRequestUrlTest, SplitsHostPathSchemeAndPort) {
  struct Case {
    const char* url;
    const char* host;
    const char* path;
    int scheme_code;
    uint16_t port;
  };
  // The splitter accepts more schemes than the client can run: ftp yields code 1 and port 21 here,
  // while running such an address ends in kUnsupportedScheme. A scheme matches in either case, but
  // the host keeps its spelling. A scheme without a default port, such as gopher, leaves the port
  // 0.
  const Case cases[] = {
      {"http://example.test", "example.test", "/", kSchemeHttp, 80},
      {"http://example.test:8080/a/b?q=1&r=/x", "example.test", "/a/b?q=1&r=/x", kSchemeHttp, 8080},
      {"HTTPS://Example.test/", "Example.test", "/", kSchemeHttps, 443},
      {"ftp://files.test/x", "files.test", "/x", 1, 21},
      {"rtsp://media.test", "media.test", "/", 4109, 554},
      {"gopher://old.test/", "old.test", "/", 4096, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    std::optional<RequestUrlParts> parts = SplitRequestUrl(c.url);
    // Stops the test on an empty result, since the checks below dereference it.
    ASSERT_TRUE(parts);
    EXPECT_EQ(parts->host, c.host);
    EXPECT_EQ(parts->path, c.path);
    EXPECT_EQ(parts->scheme_code, c.scheme_code);
    EXPECT_EQ(parts->port, c.port);
  }
  // The last address does contain "://", but the single slash after "http:" comes before it, so
  // the text in front is no scheme.
  for (const char* rejected : {"example.test/page", "://example.test/", "/http://example.test", "http:/x://y"}) {
    EXPECT_FALSE(SplitRequestUrl(rejected)) << rejected;
  }
}

TEST(BuildHostHeaderTest, NamesThePortOnlyWhenItIsNotTheSchemesDefault) {
  EXPECT_EQ(BuildHostHeader("site.test", 8080, kSchemeHttp), "Host: site.test:8080");
  EXPECT_EQ(BuildHostHeader("site.test", 80, kSchemeHttp), "Host: site.test");
  EXPECT_EQ(BuildHostHeader("site.test", 443, kSchemeHttps), "Host: site.test");
  // Port 443 is left out for https but named for http: the default belongs to the scheme given,
  // not to a list of well-known ports.
  EXPECT_EQ(BuildHostHeader("site.test", 443, kSchemeHttp), "Host: site.test:443");
}

TEST(ThrottleTest, TheFirstChunkOfASecondPassesAndASecondChunkWaitsForTheNextSecond) {
  ThrottleState state;
  struct Step {
    int64_t elapsed_ms;
    int64_t expected_pause_ms;
  };
  // 8096-byte chunks against 1000 bytes per second.
  const Step steps[] = {{5, 0}, {40, 960}, {1003, 0}, {1999, 1}, {2001, 0}, {2500, 500}};
  for (const Step& step : steps) {
    EXPECT_EQ(ThrottleDelayMs(state, step.elapsed_ms, 8096, 1000), step.expected_pause_ms) << step.elapsed_ms;
  }
  // Small chunks add up within a second: 400 and 800 stay within 1000, the third would make 1200
  // and so waits 1000 - 7 = 993 ms.
  ThrottleState roomy;
  EXPECT_EQ(ThrottleDelayMs(roomy, 5, 400, 1000), 0);
  EXPECT_EQ(ThrottleDelayMs(roomy, 6, 400, 1000), 0);
  EXPECT_EQ(ThrottleDelayMs(roomy, 7, 400, 1000), 993);
}

// The vector has no lock, so read it only after the request has ended, including a body read on
// its own thread.
class RecordingListener : public TimedRequestListener {
 public:
  void OnRequestEvent(int event, TimedRequest&) override { events.push_back(event); }
  std::vector<int> events;
};

class TimedRequestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The handlers are registered before Start, so the first request finds all of them in place.
    server_.http().Get("/hello", [this](const httplib::Request& request, httplib::Response& response) {
      Remember(request);
      response.set_content("hello world", "text/plain");
    });
    server_.http().Post("/echo", [this](const httplib::Request& request, httplib::Response& response) {
      Remember(request);
      response.set_content("got " + request.body, "text/plain");
    });
    server_.http().Get("/empty", [](const httplib::Request&, httplib::Response& response) {
      response.set_content("", "text/plain");
    });
    server_.http().Get("/moved", [this](const httplib::Request&, httplib::Response& response) {
      response.set_redirect(server_.Url("/hello"));
    });
    server_.http().Get("/large", [](const httplib::Request&, httplib::Response& response) {
      response.set_content(std::string(kLargeSize, 'x'), "application/octet-stream");
    });
    server_.Start();
  }

  // Handlers run on the server's threads while the test reads from its own, hence the lock here
  // and the copy returned by Seen. Only /hello and /echo call this; after a request to another
  // path, Seen still gives the earlier one.
  void Remember(const httplib::Request& request) {
    std::lock_guard<std::mutex> hold(seen_lock_);
    seen_ = request;
  }
  httplib::Request Seen() {
    std::lock_guard<std::mutex> hold(seen_lock_);
    return seen_;
  }

  // Reading in the calling thread is the default here, unlike in TimedRequestOptions, so that a
  // test can check the body right after Run.
  TimedRequestOptions Options(const std::string& path, ReadMode mode = ReadMode::kReadInCallingThread) {
    TimedRequestOptions options;
    options.url = server_.Url(path);
    options.read_mode = mode;
    return options;
  }

  static constexpr size_t kLargeSize = 200000;
  testing_support::TestHome home_;
  LocalServer server_;
  std::mutex seen_lock_;
  httplib::Request seen_;
};

TEST_F(TimedRequestTest, GetReadsTheBodyAndStampsEveryPhaseInOrder) {
  TimedRequest request;
  RecordingListener listener;
  request.SetListener(&listener);
  // The slash inside the query must not be taken for the start of the path; the request line and
  // the parsed parameter below both check this.
  request.ApplyOptions(Options("/hello?a=1&b=/2"));
  ASSERT_EQ(request.Run(), 1);

  EXPECT_EQ(request.error_code(), 0);
  EXPECT_EQ(request.status_code(), 200);
  EXPECT_EQ(request.body(), "hello world");
  EXPECT_EQ(request.bytes_received(), 11);
  EXPECT_TRUE(request.complete());
  EXPECT_EQ(request.read_state(), ReadState::kFinished);
  EXPECT_FALSE(request.busy());
  EXPECT_EQ(request.headers().content_type, "text/plain");
  EXPECT_EQ(request.headers().content_length, "11");
  EXPECT_EQ(request.headers().server_address, "127.0.0.1");
  EXPECT_NE(request.headers().raw_headers.find("HTTP/1.1 200"), std::string::npos);
  // Searching backwards from position 0 can match only at the start, so this compares a prefix.
  EXPECT_EQ(request.headers().request_headers.rfind("GET /hello?a=1&b=/2 HTTP/1.1\r\n", 0), 0u);
  // There is no event 7. The 9 comes last, after the body has been read.
  EXPECT_EQ(listener.events, (std::vector<int>{1, 2, 3, 4, 5, 6, 8, 9}));

  httplib::Request seen = Seen();
  EXPECT_EQ(seen.get_param_value("b"), "/2");
  // The options name no user agent, so this one comes from the client itself.
  EXPECT_NE(seen.get_header_value("User-Agent").find("Chrome/27.0.1453.116"), std::string::npos);
  PhaseDurations phases = request.phase_durations();
  for (int64_t phase : {phases.dns_us, phases.connect_us, phases.send_us, phases.wait_us, phases.receive_us}) {
    // A phase on the loopback can be shorter than a microsecond, so 0 is allowed; a negative span
    // would mean stamps taken out of order.
    EXPECT_GE(phase, 0);
  }
  EXPECT_EQ(phases.ssl_us, 0);
}

TEST_F(TimedRequestTest, ReadModesDecideWhetherAndWhereTheBodyIsRead) {
  TimedRequest own_thread;
  own_thread.ApplyOptions(Options("/hello", ReadMode::kReadOnOwnThread));
  ASSERT_EQ(own_thread.Run(), 1);
  // Run may return while the body is still coming in; without this wait the body could be empty or
  // partial.
  own_thread.WaitForBodyRead();
  EXPECT_EQ(own_thread.body(), "hello world");
  EXPECT_FALSE(own_thread.busy());

  // Without a body read the request stays busy until it is reset.
  TimedRequest no_body;
  no_body.ApplyOptions(Options("/hello", ReadMode::kNoBody));
  ASSERT_EQ(no_body.Run(), 1);
  EXPECT_EQ(no_body.status_code(), 200);
  EXPECT_EQ(no_body.body(), "");
  // The refused run returns 0 and sets the error code to kRequestBusy.
  EXPECT_EQ(no_body.Run(), 0);
  EXPECT_EQ(no_body.error_code(), kRequestBusy);
  // Reset frees the object but also clears its options, so they have to be applied again before
  // the next run.
  no_body.Reset();
  no_body.ApplyOptions(Options("/hello"));
  EXPECT_EQ(no_body.Run(), 1);
  EXPECT_EQ(no_body.body(), "hello world");
}

// The first wait polls busy() instead of calling WaitForBodyRead. Once the flag drops, the object
// has to accept new options and another run, even though nobody has waited for the first body
// thread explicitly.
TEST_F(TimedRequestTest, ARequestRunsAgainOnceItsBodyReadOnItsOwnThreadEnded) {
  TimedRequest request;
  RecordingListener listener;
  request.SetListener(&listener);
  TimedRequestOptions limited = Options("/large", ReadMode::kReadOnOwnThread);
  limited.byte_limit = 1000;
  limited.read_buffer_size = 100;
  request.ApplyOptions(limited);
  ASSERT_EQ(request.Run(), 1);
  while (request.busy()) std::this_thread::yield();
  EXPECT_EQ(request.read_state(), ReadState::kByteLimit);
  EXPECT_GE(request.bytes_received(), 1000);
  // A piece of at most 100 bytes is taken only while the count is below 1000, so the highest total
  // is 999 + 100 = 1099.
  EXPECT_LT(request.bytes_received(), 1100);

  // Nothing of the first request carries over into the second.
  request.ApplyOptions(Options("/hello", ReadMode::kReadOnOwnThread));
  ASSERT_EQ(request.Run(), 1);
  request.WaitForBodyRead();
  EXPECT_EQ(request.error_code(), 0);
  EXPECT_EQ(request.status_code(), 200);
  EXPECT_EQ(request.body(), "hello world");
  EXPECT_EQ(request.bytes_received(), 11);
  EXPECT_EQ(request.read_state(), ReadState::kFinished);
  EXPECT_TRUE(request.complete());
  EXPECT_EQ(request.headers().content_length, "11");
  EXPECT_EQ(request.headers().request_headers.rfind("GET /hello HTTP/1.1\r\n", 0), 0u);
  // The listener stays set between runs, so its events add up: one full sequence per request.
  EXPECT_EQ(listener.events, (std::vector<int>{1, 2, 3, 4, 5, 6, 8, 9, 1, 2, 3, 4, 5, 6, 8, 9}));
}

TEST_F(TimedRequestTest, RedirectsAreFollowedOnlyWhenAsked) {
  TimedRequestOptions options = Options("/moved");
  TimedRequest followed;
  followed.ApplyOptions(options);
  followed.Run();
  EXPECT_EQ(followed.status_code(), 200);
  EXPECT_EQ(followed.body(), "hello world");
  // The redirect address survives from the first response, although the status and body are those
  // of the final one.
  EXPECT_EQ(followed.headers().redirect_url, server_.Url("/hello"));

  options.follow_redirects = false;
  TimedRequest kept;
  kept.ApplyOptions(options);
  kept.Run();
  // A redirect that is not followed counts as a successful answer, so the error code stays 0 while
  // the status is 302.
  EXPECT_EQ(kept.error_code(), 0);
  EXPECT_EQ(kept.status_code(), 302);
  EXPECT_EQ(kept.headers().redirect_url, server_.Url("/hello"));
}

TEST_F(TimedRequestTest, AnErrorStatusBecomesTheErrorCodeAndNoBodyIsRead) {
  TimedRequest request;
  request.ApplyOptions(Options("/missing"));
  ASSERT_EQ(request.Run(), 1);
  EXPECT_EQ(request.error_code(), 404);
  EXPECT_EQ(request.status_code(), 404);
  EXPECT_EQ(request.bytes_received(), 0);
  // The body read never begins, so its state stays idle. Unlike a successful run with kNoBody, the
  // failed one leaves the object free.
  EXPECT_EQ(request.read_state(), ReadState::kIdle);
  EXPECT_FALSE(request.busy());
}

TEST_F(TimedRequestTest, AConnectAddressSendsTheUrlsHostInTheHostHeader) {
  std::string port = server_.Url("").substr(std::string("http://127.0.0.1:").size());
  TimedRequestOptions options = Options("/hello");
  // The .test domain is reserved and has no public addresses, so a body can arrive only if the
  // connection goes to connect_address and the name is used for the header alone.
  options.url = "http://site.test:" + port + "/hello";
  options.connect_address = "127.0.0.1";
  TimedRequest request;
  request.ApplyOptions(options);
  request.Run();
  EXPECT_EQ(request.body(), "hello world");
  EXPECT_EQ(Seen().get_header_value("Host"), "site.test:" + port);
}

TEST_F(TimedRequestTest, VerbBodyAndHeadersGoOutAsGiven) {
  TimedRequestOptions options = Options("/echo");
  // An index into RequestVerbTable: 1 is POST, and 2 further down is HEAD.
  options.verb = 1;
  options.request_body = "a=1";
  options.extra_headers = "X-One: 1\r\nX-Two: two\r\n";
  options.close_connection = true;
  TimedRequest request;
  request.ApplyOptions(options);
  request.Run();
  EXPECT_EQ(request.body(), "got a=1");
  httplib::Request seen = Seen();
  EXPECT_EQ(seen.method, "POST");
  EXPECT_EQ(seen.get_header_value("X-One"), "1");
  EXPECT_EQ(seen.get_header_value("X-Two"), "two");
  EXPECT_EQ(seen.get_header_value("Connection"), "Close");

  TimedRequestOptions head = Options("/hello");
  head.verb = 2;
  TimedRequest head_request;
  head_request.ApplyOptions(head);
  head_request.Run();
  EXPECT_EQ(head_request.status_code(), 200);
  // An answer to HEAD may announce a length but carries no body; the client must finish without
  // waiting for those bytes.
  EXPECT_EQ(head_request.bytes_received(), 0);
}

TEST_F(TimedRequestTest, TheByteAndTimeLimitsStopTheBodyRead) {
  TimedRequestOptions bytes = Options("/large");
  bytes.byte_limit = 10000;
  bytes.read_buffer_size = 1024;
  TimedRequest by_bytes;
  by_bytes.ApplyOptions(bytes);
  by_bytes.Run();
  EXPECT_EQ(by_bytes.read_state(), ReadState::kByteLimit);
  EXPECT_GE(by_bytes.bytes_received(), 10000);
  // The read stops after the piece that reaches the limit, so the total can be at most 9999 + 1024
  // = 11023.
  EXPECT_LT(by_bytes.bytes_received(), 10000 + 1024);
  EXPECT_FALSE(by_bytes.complete());

  TimedRequestOptions time = Options("/large");
  // Counted from the start of the request, one microsecond is over before any of the body arrives.
  // The count above 0 shows that a piece already received is kept before the limit ends the read.
  time.time_limit_us = 1;
  TimedRequest by_time;
  by_time.ApplyOptions(time);
  by_time.Run();
  EXPECT_EQ(by_time.read_state(), ReadState::kTimeLimit);
  EXPECT_GT(by_time.bytes_received(), 0);
  EXPECT_LT(by_time.bytes_received(), static_cast<int64_t>(kLargeSize));
}

TEST_F(TimedRequestTest, AnOutputFileReceivesTheBodyInPlaceOfWhatItHeld) {
  std::filesystem::path file = home_.root() / "out.txt";
  // The old content is longer than the new body, so a file that was overwritten without being
  // emptied would keep a tail of it.
  testing_support::WriteFileBytes(file, "an older and much longer content");
  TimedRequestOptions options = Options("/hello");
  options.output_path = file;
  TimedRequest request;
  request.ApplyOptions(options);
  request.Run();
  EXPECT_EQ(testing_support::ReadFileBytes(file), "hello world");
  EXPECT_EQ(request.body(), "");
  EXPECT_EQ(request.output_path(), file);

  // The parent directory does not exist and the client does not create it, so the file cannot be
  // opened.
  options.output_path = home_.root() / "missing" / "out.txt";
  TimedRequest unwritable;
  unwritable.ApplyOptions(options);
  unwritable.Run();
  EXPECT_EQ(unwritable.error_code(), kOutputFileFailed);
  EXPECT_FALSE(unwritable.busy());
}

// A port of 127.0.0.1 that refuses connections while this lives: bound, so
// that no other test's server can take it, but not listening.
class RefusingPort {
 public:
  RefusingPort() : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    // The port is left 0, which lets the system choose a free one; getsockname then fills in the
    // number it chose.
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&address), length);
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
  }
  ~RefusingPort() { ::close(fd_); }
  // A copy would close the same descriptor a second time.
  RefusingPort(const RefusingPort&) = delete;
  RefusingPort& operator=(const RefusingPort&) = delete;
  int port() const { return port_; }

 private:
  int fd_;
  int port_ = 0;
};

// Use this with kReadInCallingThread: in the other modes the object may rightly still be busy when
// Run returns. The checks are EXPECT because ASSERT needs a function that returns void.
int RunAndGetError(const TimedRequestOptions& options) {
  TimedRequest request;
  request.ApplyOptions(options);
  EXPECT_EQ(request.Run(), 1);
  EXPECT_FALSE(request.busy());
  return request.error_code();
}

TEST(TimedRequestErrorTest, FailuresAreReportedAsCodes) {
  // Announces 1000 bytes but delivers 11.
  RawServer cut_short("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\nonly a part");
  RawServer odd_status("HTTP/1.1 2x0 OK\r\nContent-Length: 2\r\n\r\nok");
  // Sends nothing, so a TLS handshake with it cannot finish; the 200 ms connect time-out in the
  // last case has to cover the handshake too.
  RawServer silent("", false);
  RefusingPort refusing;
  struct Case {
    std::string name;
    std::string url;
    int connect_timeout_ms;
    int expected;
  };
  // A connect time-out of 0 keeps the library's default. The space is refused because it stands in
  // the path; one after the "?" is sent, as the path test below shows.
  const Case cases[] = {
      {"empty", "", 0, kMalformedUrl},
      {"no scheme separator", "http//127.0.0.1/", 0, kMalformedUrl},
      {"ftp", "ftp://127.0.0.1/file", 0, kUnsupportedScheme},
      {"a space in the path, which cannot go out as it is", "http://127.0.0.1:1/a b?c", 0, kMalformedUrl},
      {"nobody listens", "http://127.0.0.1:" + std::to_string(refusing.port()) + "/", 0, kCannotConnect},
      {"connection closed before the announced length", cut_short.Url("/"), 0, kConnectionAborted},
      {"status is not a number", odd_status.Url("/"), 0, kStatusNotANumber},
      {"no answer to the handshake in time", "https://127.0.0.1:" + std::to_string(silent.port()) + "/", 200,
       kTimedOut},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TimedRequestOptions options;
    options.url = c.url;
    options.read_mode = ReadMode::kReadInCallingThread;
    options.connect_timeout_ms = c.connect_timeout_ms;
    EXPECT_EQ(RunAndGetError(options), c.expected);
  }
}

TEST(TimedRequestLimitTest, AByteLimitOvershootsByLessThanOneReadBuffer) {
  struct Case {
    int64_t byte_limit;
    int read_buffer_size;
  };
  // Each limit is below the 100000 bytes offered, so the limit is what ends the read. With full
  // pieces the first case goes 100, 200 and stops, below 150 + 100. In the second, the buffer is
  // larger than the limit, so a single piece may already pass it.
  const Case cases[] = {{150, 100}, {1000, 8096}, {5000, 1024}, {20001, 3000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.byte_limit << " in buffers of " << c.read_buffer_size);
    // Head and body in one write: the library hands the body over in pieces
    // much larger than a small read buffer.
    RawServer server("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n" + std::string(100000, 'x'));
    TimedRequestOptions options;
    options.url = server.Url("/");
    options.read_mode = ReadMode::kReadInCallingThread;
    options.byte_limit = c.byte_limit;
    options.read_buffer_size = c.read_buffer_size;
    TimedRequest request;
    request.ApplyOptions(options);
    request.Run();
    EXPECT_EQ(request.read_state(), ReadState::kByteLimit);
    EXPECT_GE(request.bytes_received(), c.byte_limit);
    EXPECT_LT(request.bytes_received(), c.byte_limit + c.read_buffer_size);
    // The body and the count must stop at the same piece: nothing is stored uncounted or counted
    // without being stored.
    EXPECT_EQ(static_cast<int64_t>(request.body().size()), request.bytes_received());
  }
}

TEST(TimedRequestPathTest, ThePathGoesOutAsGiven) {
  struct Case {
    const char* path;
    const char* request_line;
  };
  // URL libraries commonly collapse dot segments, drop the fragment or rewrite escapes. Here each
  // of these has to reach the server unchanged, and only an empty path is completed to "/".
  const Case cases[] = {
      {"", "GET / HTTP/1.1"},
      {"/d/../d/x.txt?a=1", "GET /d/../d/x.txt?a=1 HTTP/1.1"},
      {"/a/./b//c", "GET /a/./b//c HTTP/1.1"},
      {"/%41%2f?q=%2F&r=/s", "GET /%41%2f?q=%2F&r=/s HTTP/1.1"},
      {"/x?q=a b", "GET /x?q=a b HTTP/1.1"},
      {"/x#part", "GET /x#part HTTP/1.1"},
      {"/x?a=1?b#part", "GET /x?a=1?b#part HTTP/1.1"},
      {"/x?", "GET /x? HTTP/1.1"},
      {"/x?#part", "GET /x?#part HTTP/1.1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    RawServer server("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
    TimedRequestOptions options;
    options.url = server.Url(c.path);
    options.read_mode = ReadMode::kReadInCallingThread;
    // A request that never went out leaves the server waiting for it.
    if (int error = RunAndGetError(options)) {
      ADD_FAILURE() << "error " << error;
      continue;
    }
    std::string seen = server.Request();
    // The request line ends at the first CRLF; the headers after it are not compared.
    EXPECT_EQ(seen.substr(0, seen.find("\r\n")), c.request_line);
  }
}

TEST(TimedRequestErrorTest, ABodyThatStallsIsAFailure) {
  RawServer stalled("HTTP/1.1 200 OK\r\nContent-Length: 1000000\r\n\r\n" + std::string(1000, 'x'), true, true);
  TimedRequestOptions options;
  options.url = stalled.Url("/");
  options.read_mode = ReadMode::kReadInCallingThread;
  options.stall_timeout_seconds = 1;
  TimedRequest request;
  request.ApplyOptions(options);
  request.Run();
  // The headers have already come, so the stall counts as an aborted connection rather than a
  // time-out. The 1000 bytes received before it stay available.
  EXPECT_EQ(request.error_code(), kConnectionAborted);
  EXPECT_EQ(request.bytes_received(), 1000);
  EXPECT_FALSE(request.complete());
}

// The limits hold when nothing more comes: a body that goes quiet ends at
// the time limit with what came, and an answer whose headers never come
// fails at its time-out; neither waits for the stall time-out.
TEST(TimedRequestErrorTest, TheTimeLimitsHoldWhileNothingArrives) {
  RawServer quiet("HTTP/1.1 200 OK\r\nContent-Length: 1000000\r\n\r\n" + std::string(1000, 'x'), true, true);
  TimedRequestOptions body_options;
  body_options.url = quiet.Url("/");
  body_options.read_mode = ReadMode::kReadInCallingThread;
  // Half a second, well below the default stall time-out of 30 seconds, so an end by stalling
  // would show as an error here.
  body_options.time_limit_us = 500000;
  TimedRequest body;
  body.ApplyOptions(body_options);
  body.Run();
  // Reaching the time limit is a normal end of the read, not a failure; only the read state tells
  // it apart from a finished body.
  EXPECT_EQ(body.error_code(), 0);
  EXPECT_EQ(body.read_state(), ReadState::kTimeLimit);
  EXPECT_EQ(body.bytes_received(), 1000);

  RawServer silent("", false);
  TimedRequestOptions answer_options;
  answer_options.url = silent.Url("/");
  answer_options.read_mode = ReadMode::kReadInCallingThread;
  // Also half a second, but this option is in milliseconds while the body's limit above is in
  // microseconds.
  answer_options.answer_timeout_ms = 500;
  TimedRequest answer;
  answer.ApplyOptions(answer_options);
  answer.Run();
  EXPECT_EQ(answer.error_code(), kTimedOut);
  EXPECT_EQ(answer.bytes_received(), 0);
}

TEST(TimedRequestProxyTest, TheSystemProxyCarriesTheRequestWithItsCredentials) {
  RawServer proxy("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
  // An exception list in the real environment could otherwise send the request past the proxy.
  ScopedEnvironment no_exceptions("no_proxy", "");
  TimedRequestOptions options;
  options.url = "http://updates.test/list.xml";
  options.read_mode = ReadMode::kReadInCallingThread;
  options.use_system_proxy = true;
  options.proxy_user = "user";
  options.proxy_password = "secret";
  {
    // An empty variable counts as no proxy. All three that could supply one for http are emptied,
    // and the block's end restores them before the proxy is set below.
    ScopedEnvironment no_proxy("http_proxy", "");
    ScopedEnvironment no_all("all_proxy", "");
    ScopedEnvironment no_all_upper("ALL_PROXY", "");
    EXPECT_EQ(RunAndGetError(options), kProxyQueryFailed);
  }
  ScopedEnvironment use_proxy("http_proxy", proxy.Url(""));
  TimedRequest request;
  request.ApplyOptions(options);
  request.Run();
  EXPECT_EQ(request.body(), "ok");
  std::string seen = proxy.Request();
  // The full address in the request line is the form used towards a proxy; a direct request would
  // carry only the path.
  EXPECT_EQ(seen.rfind("GET http://updates.test/list.xml HTTP/1.1\r\n", 0), 0u) << seen;
  // The credentials go out with the first request: this proxy answers 200 at once and never asks
  // for them with a 407.
  EXPECT_NE(seen.find("Proxy-Authorization: Basic dXNlcjpzZWNyZXQ="), std::string::npos) << seen;
}

TEST_F(TimedRequestTest, FetchUrlToStringWantsStatus200AndABody) {
  std::string body;
  // The -1 start values would show an output that was never written.
  int64_t receive_us = -1;
  int error = -1;
  EXPECT_EQ(FetchUrlToString(server_.Url("/hello"), &body, &receive_us, &error, 0, 0, false, "", ""), 1);
  EXPECT_EQ(body, "hello world");
  EXPECT_GE(receive_us, 0);
  EXPECT_EQ(error, 0);

  // Status 200 alone is not enough, since an empty body also yields 0. The null pointer leaves out
  // the receive time.
  EXPECT_EQ(FetchUrlToString(server_.Url("/empty"), &body, nullptr, &error, 0, 0, false, "", ""), 0);
  EXPECT_EQ(FetchUrlToString(server_.Url("/missing"), &body, nullptr, &error, 0, 0, false, "", ""), 0);
  EXPECT_EQ(error, 404);

  RawServer cut_short("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\nonly a part");
  // Part of the body arrived with status 200, but the broken transfer still makes the fetch fail.
  EXPECT_EQ(FetchUrlToString(cut_short.Url("/"), &body, nullptr, &error, 0, 0, false, "", ""), 0);
  EXPECT_EQ(error, kConnectionAborted);

  // Blanks around a header's value are not part of it.
  RawServer padded("HTTP/1.1 200 OK\r\nContent-Length: \t5 \t\r\nContent-Type: text/plain \r\n\r\nhello");
  EXPECT_EQ(FetchUrlToString(padded.Url("/"), &body, nullptr, &error, 0, 0, false, "", ""), 1);
  EXPECT_EQ(body, "hello");
}

}  // namespace
}  // namespace launcher
