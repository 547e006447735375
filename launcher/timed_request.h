#pragma once
// A small HTTP client that times every network phase of one request: DNS,
// connect, TLS, send, wait and receive. One object performs one request at a
// time; it splits the URL itself, accepts only http and https, reads the body
// with optional byte, time and speed limits, and reports every failure as a
// number (TimedRequestError) instead of a message.
//
// Ownership and threads: the object owns its connection and, in
// kReadOnOwnThread mode, the thread that reads the body. Run, Reset and
// ApplyOptions are called from one thread at a time. The results may be read
// from that thread while the body thread runs; WaitForBodyRead waits for it.
// Reset and destruction stop a running body read and wait for it.

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace launcher {

// The request methods, indexed by TimedRequestOptions::verb.
inline constexpr std::array<const char*, 7> RequestVerbTable = {"GET",     "POST",    "HEAD", "PUT",
                                                                "DELETE",  "OPTIONS", "TRACE"};

enum TimedRequestError : int {
  kRequestBusy = 1,
  kOpenFailed = 2,
  kCallbackFailed = 3,
  kOpenRequestFailed = 4,
  kConnectFailed = 5,
  kSendFailed = 6,
  kProxyQueryFailed = 7,
  kProxyUserFailed = 8,
  kProxyPasswordFailed = 9,
  kOutputFileFailed = 10,
  kMalformedUrl = 601,
  kUnsupportedScheme = 602,
  kNameNotResolved = 603,
  kCannotConnect = 604,
  kTimedOut = 605,
  kConnectionAborted = 606,
  kConnectionReset = 607,
  kCertificateDateInvalid = 608,
  kCertificateNameInvalid = 609,
  kClientCertificateNeeded = 610,
  kStatusNotANumber = 611,
  kInvalidCertificateAuthority = 612,
  kCertificateErrors = 613,
  kInvalidCertificate = 614,
  // 400 and above: the HTTP status code of the response itself.
};

enum class ReadMode : int { kNoBody = 0, kReadInCallingThread = 1, kReadOnOwnThread = 2 };

enum class ReadState : int { kIdle = 0, kReading = 1, kByteLimit = 3, kTimeLimit = 4, kFinished = 5 };

struct TimedRequestOptions {
  uint16_t port = 0;  // 0: from the URL or the scheme
  ReadMode read_mode = ReadMode::kReadOnOwnThread;
  int verb = 0;  // index into RequestVerbTable
  int speed_limit = 0;  // bytes per second, 0 none
  bool follow_redirects = true;
  // Use the proxy the environment configures (http_proxy, https_proxy,
  // all_proxy), with the credentials below; otherwise connect directly.
  bool use_system_proxy = false;
  bool close_connection = false;  // send "Connection: Close"
  int64_t time_limit_us = 0;  // from the request start; <= 0 none
  int64_t byte_limit = 0;  // body bytes; <= 0 none
  int read_buffer_size = 8096;  // 0 becomes 8096
  int connect_timeout_ms = 0;  // 0 keeps the library's default
  // A transfer that moves no byte for this long has failed (606 while the
  // body is read, 605 before).
  int stall_timeout_seconds = 30;
  // The response's headers must have come this long after the request
  // started, or the request fails with 605; 0: no limit of its own.
  int answer_timeout_ms = 0;
  std::filesystem::path output_path;  // when set, the body goes to this file
  std::string extra_headers;  // CRLF-separated lines, added as they are
  std::string connect_address;  // connect here; the URL's host goes into "Host:"
  std::string request_body;
  std::string url;
  std::string proxy_user;
  std::string proxy_password;
};

// Scheme codes of SplitRequestUrl.
inline constexpr int kSchemeHttp = 3;
inline constexpr int kSchemeHttps = 4107;

struct RequestUrlParts {
  std::string host;
  std::string path;  // from the first "/" after the authority, query included; "/" when none
  int scheme_code = 0;
  uint16_t port = 0;
};

// Splits "scheme://host[:port][/path]". Nothing when "://" is missing, at the
// start, or preceded by a "/".
std::optional<RequestUrlParts> SplitRequestUrl(std::string_view url);

// "Host: name" with ":port" only when the port is not the scheme's default.
std::string BuildHostHeader(std::string_view host, uint16_t port, int scheme_code);

// Microseconds to pause after a chunk so that the transfer keeps to
// bytes_per_second; the state carries the current second and its byte count.
struct ThrottleState {
  int64_t second = 0;
  int64_t bytes_in_second = 0;
};
int64_t ThrottleDelayMs(ThrottleState& state, int64_t elapsed_ms, int64_t chunk_bytes, int64_t bytes_per_second);

struct PhaseDurations {
  int64_t dns_us = 0;
  int64_t connect_us = 0;
  int64_t ssl_us = 0;  // https only
  int64_t send_us = 0;
  int64_t wait_us = 0;
  int64_t receive_us = 0;
};

struct TimedResponseHeaders {
  std::string last_modified;
  std::string content_length;
  std::string status_code;
  std::string server_address;
  std::string redirect_url;
  std::string content_type;
  std::string raw_headers;  // of the final response, CRLF lines
  std::string request_headers;  // as sent
};

class TimedRequest;

// Told about phases: 1 DNS start, 2 DNS end, 3 connect start, 4 connected,
// 5 send start, 6 wait start, 8 first response, 9 request ended. Called on
// the thread that drives the transfer at that moment.
class TimedRequestListener {
 public:
  virtual ~TimedRequestListener() = default;
  virtual void OnRequestEvent(int event, TimedRequest& request) = 0;
};

class TimedRequest {
 public:
  TimedRequest();
  ~TimedRequest();
  TimedRequest(const TimedRequest&) = delete;
  TimedRequest& operator=(const TimedRequest&) = delete;

  void ApplyOptions(const TimedRequestOptions& options);
  void SetListener(TimedRequestListener* listener) { listener_ = listener; }
  // Stops a body read, closes the connection and clears options and results.
  void Reset(bool forget_listener = false);

  // 0 only when a request already runs on this object (error code 1);
  // otherwise 1, whatever the outcome: read error_code() and the results.
  // Each run starts from clear results with the options last applied.
  int Run();
  // Waits until a body read on the own thread has ended.
  void WaitForBodyRead();

  int error_code() const { return error_code_; }
  int64_t status_code() const;  // 0 when the status text is not a number
  std::string body() const;
  int64_t bytes_received() const;
  ReadState read_state() const;
  bool complete() const;
  bool busy() const { return busy_; }
  PhaseDurations phase_durations() const;
  const TimedResponseHeaders& headers() const { return headers_; }
  const std::filesystem::path& output_path() const { return output_path_; }

 private:
  struct Transfer;
  enum Stamp { kRequestStart, kDnsStart, kDnsEnd, kConnectStart, kConnected, kSendStart, kWaitStart,
               kFirstResponse, kLastData, kStampCount };

  int Perform();
  int OpenAndSend(const RequestUrlParts& url);
  int ConfigureProxy();
  void ReadBody();
  bool ReceiveChunk(const char* data, size_t size);
  void FinishRequest();
  void Notify(int event);
  void TakeStamp(Stamp stamp, int64_t when);
  void TakeConnectionStamps();
  void OnHeaderLine(std::string_view line);
  void OnDebugText(int kind, std::string_view text);
  void ComputePhaseTimes();
  bool TimeLimitPassed(int64_t now) const;  // with lock_ held
  bool AnswerOverdue() const;
  void StopBodyThread();
  void ClearResults();  // all but the options, the listener and the busy flag

  friend struct TransferCallbacks;

  TimedRequestOptions options_;
  TimedRequestListener* listener_ = nullptr;
  std::unique_ptr<Transfer> transfer_;
  std::thread read_thread_;
  std::atomic<int> error_code_ = 0;
  std::atomic<bool> busy_ = false;
  int scheme_code_ = kSchemeHttp;

  // Guards the body, the byte count, the last-data stamp, the read state and
  // the stop flag, which the body thread writes while the caller reads.
  mutable std::mutex lock_;
  std::condition_variable stop_signal_;
  bool stop_ = false;
  ReadState read_state_ = ReadState::kIdle;
  std::string body_;
  int64_t bytes_received_ = 0;
  bool complete_ = false;
  int64_t content_length_ = -1;
  int output_fd_ = -1;
  ThrottleState throttle_;
  std::array<int64_t, kStampCount> stamps_{};
  PhaseDurations phases_;

  TimedResponseHeaders headers_;
  std::filesystem::path output_path_;
  bool headers_done_ = false;
  bool location_in_block_ = false;
  bool reading_body_ = false;
};

// Fetches url with GET into body. 1 when the answer is status 200 with a
// non-empty body (receive_us then holds the receive phase), else 0. The
// request's error code goes to error when asked. Limits of 0 mean none.
int FetchUrlToString(const std::string& url, std::string* body, int64_t* receive_us, int* error,
                     int64_t byte_limit, int64_t time_limit_ms, bool use_system_proxy,
                     const std::string& proxy_user, const std::string& proxy_password);

// What a bounded fetch may take: body bytes, and milliseconds from its start
// for the whole of it, answer and redirects included. Both above 0.
struct FetchLimits {
  int64_t bytes = 0;
  int64_t milliseconds = 0;
};

// FetchUrlToString held within limits, for a caller that only needs to know
// whether the address answers: the body read stops at either limit (what
// came by then counts), an answer whose headers do not come in time fails,
// and a redirect is followed only to the address's own scheme, host and
// port. 1 when the answer is status 200 with a body, else 0.
int FetchUrlToStringWithin(const std::string& url, const FetchLimits& limits, bool use_system_proxy);

}  // namespace launcher
