/*
 * Runs one HTTP or HTTPS request over curl and records when its phases began and ended. Run clears
 * the last results, Perform checks the address, and OpenAndSend drives the transfer until the
 * final headers are in. The body stays paused inside curl until ReadBody resumes it, in the
 * calling thread or on a thread of its own. Curl's callbacks feed headers, time stamps and chunks
 * back into the request, and lock_ covers the body, counters and read state that a body thread
 * shares with callers. The fetch functions at the end wrap this into blocking calls.
 */
#include "launcher/timed_request.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <openssl/x509_vfy.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <functional>

#include "launcher/curl_once.h"

namespace launcher {

namespace {

constexpr int kDefaultReadBufferSize = 8096;
// A receive that makes no progress for this long ends the request, as the
// system HTTP stack's default receive timeout would.
constexpr const char* kUserAgent =
    "Mozilla/5.0 (Windows NT 5.1) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/27.0.1453.116 "
    "Safari/537.36";

struct SchemeInfo {
  // Lower case, because SplitRequestUrl lowers the scheme before it compares.
  std::string_view name;
  int code;
  uint16_t default_port;
};
// Perform goes on only with the first two; the others still split into parts but end as
// kUnsupportedScheme.
constexpr SchemeInfo kSchemes[] = {
    {"http", kSchemeHttp, 80}, {"https", kSchemeHttps, 443}, {"ftp", 1, 21},       {"rtsp", 4109, 554},
    {"rtmp", 4110, 1935},      {"rtmpt", 4111, 80},          {"rtmpe", 4112, 1935},
};
// An unlisted scheme also splits, with this code and port 0, so that it is reported as unsupported
// and not as a malformed address.
constexpr SchemeInfo kUnknownScheme = {"", 4096, 0};

// A steady clock: the values serve only for differences, and a change of the system time does not
// disturb the limits or the phases.
int64_t NowUs() {
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

std::string ToLower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// An optional sign followed by decimal digits only.
std::optional<int64_t> ParseDecimal(std::string_view text) {
  if (text.empty()) return std::nullopt;
  size_t digits_start = (text[0] == '+' || text[0] == '-') ? 1 : 0;
  if (digits_start == text.size()) return std::nullopt;
  for (size_t i = digits_start; i < text.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
  }
  int64_t value = 0;
  // from_chars accepts a minus but not a plus, so a plus is stepped over: "+200" is read from the
  // "2", while "-5" goes in whole. A number too large for 64 bits comes back as an error and gives
  // nullopt.
  const char* first = text.data() + (text[0] == '+' ? 1 : 0);
  auto [end, error] = std::from_chars(first, text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Takes the digits after leading white space and stops at the first other character: "8080x" gives
// 8080, and "x" or an empty text gives 0. The cap at 1 << 30 keeps a long run of digits from
// overflowing the product.
int AtoiPort(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  int64_t value = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    value = std::min<int64_t>(value * 10 + (text[i] - '0'), 1 << 30);
  }
  return static_cast<int>(value);
}

std::string_view TrimLineEnd(std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
  return line;
}

// The value of a header in a raw header block, names compared without case.
std::string HeaderValue(std::string_view raw, std::string_view name) {
  std::string wanted = ToLower(name);
  size_t start = 0;
  while (start < raw.size()) {
    size_t end = raw.find('\n', start);
    if (end == std::string_view::npos) end = raw.size();
    std::string_view line = TrimLineEnd(raw.substr(start, end - start));
    size_t colon = line.find(':');
    // Lines without a colon, such as the status line and the closing blank line, are passed over.
    // The first header of the name wins; a missing header and an empty one both give an empty
    // string.
    if (colon != std::string_view::npos && ToLower(line.substr(0, colon)) == wanted) {
      std::string_view value = line.substr(colon + 1);
      while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
      while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
      return std::string(value);
    }
    start = end + 1;
  }
  return {};
}

// Compared as text, so a malformed status simply does not match. 304 is left out because it names
// no new place to go.
bool IsFollowedRedirect(std::string_view status) {
  return status == "300" || status == "301" || status == "302" || status == "303" || status == "307" ||
         status == "308";
}

int CertificateError(long verify_result) {
  switch (verify_result) {
    case X509_V_OK:  // the chain was fine; the library's own host-name check refused it
    case X509_V_ERR_HOSTNAME_MISMATCH:
      return kCertificateNameInvalid;
    case X509_V_ERR_CERT_NOT_YET_VALID:
    case X509_V_ERR_CERT_HAS_EXPIRED:
      return kCertificateDateInvalid;
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
    case X509_V_ERR_INVALID_CA:
    case X509_V_ERR_CERT_UNTRUSTED:
      return kInvalidCertificateAuthority;
    default:
      return kCertificateErrors;
  }
}

// Errors while connecting, sending and waiting for the response headers.
int SendError(CURLcode code, CURL* easy) {
  switch (code) {
    case CURLE_URL_MALFORMAT:
      return kMalformedUrl;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return kNameNotResolved;
    case CURLE_COULDNT_CONNECT:
      return kCannotConnect;
    case CURLE_OPERATION_TIMEDOUT:
      return kTimedOut;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
      return kConnectionReset;
    // Curl reports only that the check failed; OpenSSL's verify result, kept by the handle, tells
    // why.
    case CURLE_PEER_FAILED_VERIFICATION: {
      long verify_result = X509_V_OK;
      curl_easy_getinfo(easy, CURLINFO_SSL_VERIFYRESULT, &verify_result);
      return CertificateError(verify_result);
    }
    case CURLE_SSL_CLIENTCERT:
      return kClientCertificateNeeded;
    case CURLE_SSL_CERTPROBLEM:
      return kInvalidCertificate;
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_UNSUPPORTED_PROTOCOL:
      return kStatusNotANumber;
    default:
      return kSendFailed;
  }
}

// Errors that end a body read. A body that stalls is as broken as one whose
// connection was cut: either way the caller has less than was announced.
int ReadError(CURLcode code) {
  switch (code) {
    case CURLE_PARTIAL_FILE:
    case CURLE_OPERATION_TIMEDOUT:
      return kConnectionAborted;
    case CURLE_RECV_ERROR:
      return kConnectionReset;
    // Success lands here, and so does the write error curl reports when a stopped read refuses a
    // chunk: stopping is not an error of the request.
    default:
      return 0;
  }
}

// The proxy the environment configures for a scheme, as curl reads it.
std::string EnvironmentProxy(int scheme_code) {
  // Upper-case HTTP_PROXY is absent, as it is in curl, because a CGI server may set that name from
  // a request's "Proxy" header.
  const char* names_http[] = {"http_proxy", "all_proxy", "ALL_PROXY"};
  const char* names_https[] = {"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"};
  auto try_names = [](auto& names) -> std::string {
    for (const char* name : names) {
      const char* value = std::getenv(name);
      // A variable that is set but empty counts as unset, and the search goes on to the next name.
      if (value && *value) return value;
    }
    return {};
  };
  return scheme_code == kSchemeHttps ? try_names(names_https) : try_names(names_http);
}

}  // namespace

std::optional<RequestUrlParts> SplitRequestUrl(std::string_view url) {
  size_t separator = url.find("://");
  if (separator == std::string_view::npos || separator == 0) return std::nullopt;
  if (url.find('/') != separator + 1) return std::nullopt;
  std::string scheme = ToLower(url.substr(0, separator));
  SchemeInfo info = kUnknownScheme;
  for (const SchemeInfo& known : kSchemes) {
    if (known.name == scheme) info = known;
  }
  RequestUrlParts parts;
  parts.scheme_code = info.code;
  std::string_view rest = url.substr(separator + 3);
  size_t slash = rest.find('/');
  std::string_view authority = rest.substr(0, slash);
  parts.path = slash == std::string_view::npos ? "/" : std::string(rest.substr(slash));
  size_t colon = authority.find(':');
  parts.host = std::string(authority.substr(0, colon));
  parts.port = colon == std::string_view::npos ? info.default_port
                                                : static_cast<uint16_t>(AtoiPort(authority.substr(colon + 1)));
  return parts;
}

std::string BuildHostHeader(std::string_view host, uint16_t port, int scheme_code) {
  std::string header = "Host: " + std::string(host);
  // The port is left out only where it is the scheme's own: http on 80 gives "Host: h", but http
  // on 443 gives "Host: h:443".
  bool default_port = (scheme_code == kSchemeHttps && port == 443) || (scheme_code == kSchemeHttp && port == 80);
  if (!default_port) header += ":" + std::to_string(port);
  return header;
}

int64_t ThrottleDelayMs(ThrottleState& state, int64_t elapsed_ms, int64_t chunk_bytes, int64_t bytes_per_second) {
  // Rounded up, so 1 to 1000 ms belong to second 1 and 1001 ms opens second 2.
  int64_t second = (elapsed_ms + 999) / 1000;
  // The chunk that opens a new second passes without delay, whatever its size, and starts the
  // count afresh.
  if (second > state.second) {
    state.second = second;
    state.bytes_in_second = chunk_bytes;
    return 0;
  }
  state.bytes_in_second += chunk_bytes;
  // With a limit of 10000, a chunk of 8096 bytes at 1200 ms opens second 2 and passes. Another at
  // 1300 ms brings the count to 16192, and the delay is 1000 - 300 = 700 ms, the rest of that
  // second.
  if (state.bytes_in_second > bytes_per_second) return 1000 - elapsed_ms % 1000;
  return 0;
}

// The connection of one request: curl's handles, driven by the request's
// own loop so that the headers can be had before the body is read.
struct TimedRequest::Transfer {
  CURL* easy = nullptr;
  CURLM* multi = nullptr;
  CURLU* url = nullptr;
  curl_slist* header_list = nullptr;
  bool added = false;
  bool done = false;
  // Has a meaning only once done is set; Drive fills in both.
  CURLcode result = CURLE_OK;
  char error_text[CURL_ERROR_SIZE] = {};

  Transfer() : easy(curl_easy_init()), multi(curl_multi_init()) {}
  // The easy handle has to leave the multi handle before either is cleaned up. The URL and the
  // header list go last, because curl uses them in place and does not copy them.
  ~Transfer() {
    if (added) curl_multi_remove_handle(multi, easy);
    if (easy) curl_easy_cleanup(easy);
    if (multi) curl_multi_cleanup(multi);
    curl_url_cleanup(url);
    curl_slist_free_all(header_list);
  }

  // Points the transfer at origin ("scheme://host:port") and path, so that
  // the path and its query go out as given: dot segments stay, a space in
  // the query is kept and a "#" is sent with the rest. Only the path before
  // the query cannot carry a space or a control byte: the library would
  // escape it, and a changed path would ask for something else.
  int SetUrl(const std::string& origin, const std::string& path) {
    size_t query_start = path.find('?');
    for (char c : std::string_view(path).substr(0, query_start)) {
      if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f) return kMalformedUrl;
    }
    constexpr unsigned int kAsGiven = CURLU_PATH_AS_IS | CURLU_ALLOW_SPACE;
    url = curl_url();
    if (!url) return kOpenFailed;
    // A whole address keeps escapes as written; the library would take what
    // follows a "#" for a fragment, so that part is added to the last part.
    size_t hash = path.find('#');
    std::string address = origin + path.substr(0, hash);
    if (curl_url_set(url, CURLUPART_URL, address.c_str(), kAsGiven) != CURLUE_OK) return kMalformedUrl;
    if (hash != std::string::npos) {
      // Without a "?", query_start is npos and thus not below hash, so the path is extended. For
      // "/a?b#c" the address is set with "/a?b", the query "b" is read back, and "b#c" is set in
      // its place; for "/a#c" the path "/a" becomes "/a#c".
      CURLUPart last = query_start < hash ? CURLUPART_QUERY : CURLUPART_PATH;
      char* text = nullptr;
      std::string with_rest = curl_url_get(url, last, &text, 0) == CURLUE_OK ? text : "";  // "?#": no query yet
      with_rest += path.substr(hash);
      curl_free(text);
      if (curl_url_set(url, last, with_rest.c_str(), kAsGiven) != CURLUE_OK) return kMalformedUrl;
    }
    curl_easy_setopt(easy, CURLOPT_CURLU, url);
    curl_easy_setopt(easy, CURLOPT_PATH_AS_IS, 1L);
    return 0;
  }

  // Runs the transfer until it ends or until enough() says so.
  void Drive(const std::function<bool()>& enough) {
    while (true) {
      int running = 0;
      curl_multi_perform(multi, &running);
      int left = 0;
      while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
        if (message->msg == CURLMSG_DONE) {
          done = true;
          result = message->data.result;
        }
      }
      if (done || enough()) return;
      // The wait is capped at a second so that enough() is asked again even when the connection is
      // silent; a limit may therefore be noticed up to about a second late. StopBodyThread cuts
      // the wait short with curl_multi_wakeup.
      curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
  }
};

// curl's callbacks, with the request as their user data.
struct TransferCallbacks {
  // Curl passes one header line per call, not zero-terminated. Returning any other count than the
  // one given would abort the transfer.
  static size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    static_cast<TimedRequest*>(user)->OnHeaderLine(std::string_view(data, size * count));
    return size * count;
  }

  static size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* request = static_cast<TimedRequest*>(user);
    if (!request->reading_body_) {
      // Body bytes mean the final response's headers are complete; they wait
      // until the body is asked for.
      request->headers_done_ = true;
      // Curl keeps these bytes and delivers them again once the transfer is resumed, so none are
      // lost. headers_done_ lets the first Drive return.
      return CURL_WRITEFUNC_PAUSE;
    }
    // The body is taken one read buffer at a time, however much the library
    // hands over, so that the limits and the speed limit act per buffer. A
    // limit reached part-way leaves the rest unconsumed, which ends the
    // transfer.
    size_t total = size * count;
    // With a buffer of 8096, a delivery of 20000 bytes goes in as 8096, 8096 and 3808.
    size_t buffer = static_cast<size_t>(request->options_.read_buffer_size);
    for (size_t taken = 0; taken < total; taken += buffer) {
      if (!request->ReceiveChunk(data + taken, std::min(buffer, total - taken))) return 0;
    }
    return total;
  }

  static int OnDebug(CURL*, curl_infotype kind, char* data, size_t size, void* user) {
    static_cast<TimedRequest*>(user)->OnDebugText(kind, std::string_view(data, size));
    return 0;
  }

  // Called once the connection stands, just before the request goes out.
  static int OnConnected(void* user, char* peer_address, char*, int, int) {
    auto* request = static_cast<TimedRequest*>(user);
    // A followed redirect brings curl here again: the address kept is that of the last hop, while
    // the connection stamps stay those of the first.
    request->headers_.server_address = peer_address;
    request->TakeConnectionStamps();
    return CURL_PREREQFUNC_OK;
  }
};

TimedRequest::TimedRequest() { InitialiseCurlOnce(); }

TimedRequest::~TimedRequest() { Reset(true); }

void TimedRequest::ApplyOptions(const TimedRequestOptions& options) {
  options_ = options;
  // A size below 1 cannot hold a byte: the default stands in for it.
  if (options_.read_buffer_size <= 0) options_.read_buffer_size = kDefaultReadBufferSize;
}

// Ends a body read early and joins its thread. It must not be called from the body thread itself,
// which would then try to join itself.
void TimedRequest::StopBodyThread() {
  if (!read_thread_.joinable()) return;
  {
    // Setting the flag under the lock keeps a speed-limit pause from missing it between its check
    // and its sleep. The signal below ends such a pause, and the wakeup ends a wait inside curl.
    std::lock_guard<std::mutex> hold(lock_);
    stop_ = true;
  }
  stop_signal_.notify_all();
  if (transfer_) curl_multi_wakeup(transfer_->multi);
  read_thread_.join();
}

void TimedRequest::Reset(bool forget_listener) {
  // This comes first: the ending body thread still sends event 9, so the listener must be alive
  // until here, and the results may be cleared only when no thread is using them.
  StopBodyThread();
  if (forget_listener) listener_ = nullptr;
  busy_ = false;
  options_ = TimedRequestOptions();
  ClearResults();
}

// No body thread may be running here, since the transfer and the output file are released before
// the lock is taken.
void TimedRequest::ClearResults() {
  transfer_.reset();
  if (output_fd_ >= 0) ::close(output_fd_);
  output_fd_ = -1;
  error_code_ = 0;
  scheme_code_ = kSchemeHttp;
  std::lock_guard<std::mutex> hold(lock_);
  stop_ = false;
  read_state_ = ReadState::kIdle;
  body_.clear();
  bytes_received_ = 0;
  complete_ = false;
  // -1 stands for a length that is not known.
  content_length_ = -1;
  throttle_ = ThrottleState();
  // Zero marks a stamp as not yet taken; TakeStamp and the phase sums rely on it.
  stamps_.fill(0);
  phases_ = PhaseDurations();
  headers_ = TimedResponseHeaders();
  output_path_.clear();
  headers_done_ = false;
  location_in_block_ = false;
  reading_body_ = false;
}

// Returns 0 only when an earlier request is still busy. Otherwise it returns 1 even if the request
// failed, and error_code_ tells why. With a body thread it returns while the body may still be
// arriving.
int TimedRequest::Run() {
  if (busy_) {
    error_code_ = kRequestBusy;
    return 0;
  }
  busy_ = true;
  // The body thread of an earlier request has ended (it cleared the busy
  // flag) but is still to be joined; each request starts from clear results.
  if (read_thread_.joinable()) read_thread_.join();
  ClearResults();
  // A body read sets its own error code; only a failure before it is ours.
  if (int error = Perform()) {
    error_code_ = error;
    FinishRequest();
  }
  return 1;
}

void TimedRequest::WaitForBodyRead() {
  if (read_thread_.joinable()) read_thread_.join();
}

int TimedRequest::Perform() {
  if (options_.url.empty()) return kMalformedUrl;
  std::optional<RequestUrlParts> url = SplitRequestUrl(options_.url);
  if (!url) return kMalformedUrl;
  if (url->scheme_code != kSchemeHttp && url->scheme_code != kSchemeHttps) return kUnsupportedScheme;
  scheme_code_ = url->scheme_code;
  if (int error = OpenAndSend(*url)) return error;

  std::optional<int64_t> status = ParseDecimal(headers_.status_code);
  if (!status) return kStatusNotANumber;
  // The status itself becomes the error code, such as 404, and the body is not read.
  if (*status >= 400) return static_cast<int>(*status);
  switch (options_.read_mode) {
    case ReadMode::kReadOnOwnThread:
      // From here the new thread drives the transfer; a curl handle must not be used by two
      // threads at once.
      read_thread_ = std::thread([this] { ReadBody(); });
      break;
    case ReadMode::kReadInCallingThread:
      ReadBody();
      break;
    case ReadMode::kNoBody:
      break;
  }
  return 0;
}

int TimedRequest::ConfigureProxy() {
  CURL* easy = transfer_->easy;
  if (!options_.use_system_proxy) {
    curl_easy_setopt(easy, CURLOPT_PROXY, "");  // direct, whatever the environment says
    return 0;
  }
  std::string proxy = EnvironmentProxy(scheme_code_);
  // Asking for the system proxy when none is configured is an error; the request does not fall
  // back to a direct connection.
  if (proxy.empty()) return kProxyQueryFailed;
  curl_easy_setopt(easy, CURLOPT_PROXY, proxy.c_str());
  // User and password are set separately, so a colon in the user name is not taken for the divider
  // between them.
  if (!options_.proxy_user.empty() &&
      curl_easy_setopt(easy, CURLOPT_PROXYUSERNAME, options_.proxy_user.c_str()) != CURLE_OK) {
    return kProxyUserFailed;
  }
  if (!options_.proxy_password.empty() &&
      curl_easy_setopt(easy, CURLOPT_PROXYPASSWORD, options_.proxy_password.c_str()) != CURLE_OK) {
    return kProxyPasswordFailed;
  }
  return 0;
}

int TimedRequest::OpenAndSend(const RequestUrlParts& url) {
  transfer_ = std::make_unique<Transfer>();
  CURL* easy = transfer_->easy;
  if (!easy || !transfer_->multi) return kOpenFailed;
  if (int error = ConfigureProxy()) return error;
  // Zero or less leaves curl's own connect timeout in force.
  if (options_.connect_timeout_ms > 0) {
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options_.connect_timeout_ms));
  }
  if (options_.verb < 0 || options_.verb >= static_cast<int>(RequestVerbTable.size())) return kOpenRequestFailed;

  uint16_t port = options_.port != 0 ? options_.port : url.port;
  // With a connect address, curl goes to that address, while the Host header added below still
  // names the host of the URL.
  std::string host = options_.connect_address.empty() ? url.host : options_.connect_address;
  // A colon means an IPv6 address, which needs brackets before a port can follow: "::1" with port
  // 80 becomes "[::1]:80".
  if (host.find(':') != std::string::npos) host = "[" + host + "]";
  std::string origin = (scheme_code_ == kSchemeHttps ? "https://" : "http://") + host + ":" + std::to_string(port);
  if (int error = transfer_->SetUrl(origin, url.path)) return error;

  auto add_header = [this](const std::string& line) {
    transfer_->header_list = curl_slist_append(transfer_->header_list, line.c_str());
  };
  if (!options_.connect_address.empty()) add_header(BuildHostHeader(url.host, port, scheme_code_));
  // One header per line, with or without a carriage return; blank lines are skipped, so "A:
  // 1\r\n\r\nB: 2" adds two headers.
  for (size_t start = 0; start < options_.extra_headers.size();) {
    size_t end = options_.extra_headers.find('\n', start);
    if (end == std::string::npos) end = options_.extra_headers.size();
    std::string_view line = TrimLineEnd(std::string_view(options_.extra_headers).substr(start, end - start));
    if (!line.empty()) add_header(std::string(line));
    start = end + 1;
  }
  if (options_.close_connection) add_header("Connection: Close");
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer_->header_list);

  const char* verb = RequestVerbTable[options_.verb];
  // Sent as a custom verb, HEAD would leave curl waiting for the body that Content-Length
  // announces; NOBODY tells it that none will come.
  if (std::string_view(verb) == "HEAD") {
    curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
  } else {
    curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, verb);
  }
  if (!options_.request_body.empty()) {
    // The size has to be set before the copy is made: without it curl would measure the text up to
    // its first zero byte and cut a binary body there.
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(options_.request_body.size()));
    curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, options_.request_body.c_str());
  }
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, options_.follow_redirects ? 1L : 0L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(easy, CURLOPT_USERAGENT, kUserAgent);
  // Curl's buffer does not go below 1024 bytes. A smaller read buffer still takes effect, because
  // OnBody cuts up what curl delivers.
  curl_easy_setopt(easy, CURLOPT_BUFFERSIZE,
                   static_cast<long>(std::clamp(options_.read_buffer_size, 1024, CURL_MAX_READ_SIZE)));
  // Requests may run on several threads, where timeouts built on signals would not be reliable.
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  // Less than one byte per second for the stall time ends the transfer. The time is kept at 1 or
  // more because 0 would switch the check off.
  curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, static_cast<long>(std::max(1, options_.stall_timeout_seconds)));
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer_->error_text);
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &TransferCallbacks::OnHeader);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &TransferCallbacks::OnBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
  curl_easy_setopt(easy, CURLOPT_DEBUGFUNCTION, &TransferCallbacks::OnDebug);
  curl_easy_setopt(easy, CURLOPT_DEBUGDATA, this);
  // Curl calls the debug function only in verbose mode, and the request headers and the wait stamp
  // come from there.
  curl_easy_setopt(easy, CURLOPT_VERBOSE, 1L);
  curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, &TransferCallbacks::OnConnected);
  curl_easy_setopt(easy, CURLOPT_PREREQDATA, this);

  // The answer, time and speed limits all count from this stamp, so it is taken before curl
  // starts.
  TakeStamp(kRequestStart, NowUs());
  if (curl_multi_add_handle(transfer_->multi, easy) != CURLM_OK) return kConnectFailed;
  transfer_->added = true;
  transfer_->Drive([this] { return headers_done_ || AnswerOverdue(); });
  if (transfer_->done && transfer_->result != CURLE_OK) return SendError(transfer_->result, easy);
  // Neither headers nor an end of the transfer: Drive returned because the answer was overdue.
  if (!headers_done_ && !transfer_->done) return kTimedOut;

  const std::string& raw = headers_.raw_headers;
  headers_.content_type = HeaderValue(raw, "Content-Type");
  headers_.content_length = HeaderValue(raw, "Content-Length");
  headers_.last_modified = HeaderValue(raw, "Last-Modified");
  char* redirect = nullptr;
  long redirects = 0;
  curl_easy_getinfo(easy, CURLINFO_REDIRECT_COUNT, &redirects);
  // After followed redirects this is the address finally reached. Otherwise it is the absolute
  // target of a redirect that was not followed, which FetchUrlToStringWithin uses to go on by
  // itself. Curl owns the text, so it is copied.
  if (redirects > 0) {
    curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &redirect);
  } else {
    curl_easy_getinfo(easy, CURLINFO_REDIRECT_URL, &redirect);
  }
  if (redirect) headers_.redirect_url = redirect;
  return 0;
}

void TimedRequest::OnHeaderLine(std::string_view line) {
  int64_t now = NowUs();
  if (stamps_[kFirstResponse] == 0) {
    TakeStamp(kFirstResponse, now);
    Notify(8);
  }
  {
    std::lock_guard<std::mutex> hold(lock_);
    // Unlike the other stamps this one moves with each header line and chunk, so it ends at the
    // last data received.
    stamps_[kLastData] = now;
  }
  if (line.starts_with("HTTP/")) {
    // A new response: a redirect, an interim answer or the final one.
    headers_.raw_headers.clear();
    // From "HTTP/1.1 404 Not Found" the text after the first space is cut at the next one, leaving
    // "404". A status line without a space leaves the code empty, which Perform reports as
    // kStatusNotANumber.
    size_t code_start = line.find(' ');
    std::string_view code = code_start == std::string_view::npos ? "" : line.substr(code_start + 1);
    headers_.status_code = std::string(TrimLineEnd(code.substr(0, code.find(' '))));
    location_in_block_ = false;
  }
  headers_.raw_headers.append(line);
  if (!HeaderValue(line, "Location").empty()) location_in_block_ = true;
  // A blank line closes a header block, but not always the last one: after a 1xx answer, or a
  // redirect that curl will follow, another block comes. A 302 without a Location has nowhere to
  // lead and counts as final.
  if (TrimLineEnd(line).empty()) {
    const std::string& status = headers_.status_code;
    bool interim = status.size() == 3 && status[0] == '1';
    bool redirected = options_.follow_redirects && location_in_block_ && IsFollowedRedirect(status);
    if (!interim && !redirected) headers_done_ = true;
  }
}

void TimedRequest::OnDebugText(int kind, std::string_view text) {
  if (kind == CURLINFO_HEADER_OUT) {
    headers_.request_headers = std::string(text);
    // Without a body the wait for the answer starts once the headers are sent; with one, the
    // branch below starts it at the first piece of the body.
    if (options_.request_body.empty() && stamps_[kWaitStart] == 0) {
      TakeStamp(kWaitStart, NowUs());
      Notify(6);
    }
  } else if (kind == CURLINFO_DATA_OUT && stamps_[kWaitStart] == 0) {
    TakeStamp(kWaitStart, NowUs());
    Notify(6);
  }
}

void TimedRequest::TakeStamp(Stamp stamp, int64_t when) {
  std::lock_guard<std::mutex> hold(lock_);
  // The first value stays, so later hops of a redirect do not move a stamp.
  if (stamps_[stamp] == 0) stamps_[stamp] = when;
}

// The library measures name lookup and connect itself, relative to the start
// of the transfer; they become stamps on the request's own clock.
void TimedRequest::TakeConnectionStamps() {
  if (stamps_[kSendStart] != 0) return;  // a later hop of a redirect
  int64_t start = stamps_[kRequestStart];
  curl_off_t resolved = 0, connected = 0;
  curl_easy_getinfo(transfer_->easy, CURLINFO_NAMELOOKUP_TIME_T, &resolved);
  curl_easy_getinfo(transfer_->easy, CURLINFO_CONNECT_TIME_T, &connected);
  TakeStamp(kDnsStart, start);
  Notify(1);
  // Curl's figures are offsets in microseconds: with start 5000000, resolved 20000 and connected
  // 50000, the connect phase runs from 5020000 to 5050000, which is 30 ms.
  TakeStamp(kDnsEnd, start + resolved);
  Notify(2);
  TakeStamp(kConnectStart, start + resolved);
  Notify(3);
  TakeStamp(kConnected, start + connected);
  Notify(4);
  TakeStamp(kSendStart, NowUs());
  Notify(5);
}

void TimedRequest::Notify(int event) {
  // Called without lock_ held, so the listener can use the getters that take it. A read on its own
  // thread sends its last event from that thread.
  if (listener_) listener_->OnRequestEvent(event, *this);
}

bool TimedRequest::ReceiveChunk(const char* data, size_t size) {
  std::unique_lock<std::mutex> hold(lock_);
  // The library may still hand over what it held back while the read was
  // paused after a limit already ended the read: none of it counts.
  if (stop_ || read_state_ != ReadState::kReading) return false;
  int64_t now = NowUs();
  stamps_[kLastData] = now;
  if (output_fd_ >= 0) {
    // write may take only part of the data, so the rest is offered again.
    for (size_t written = 0; written < size;) {
      ssize_t result = ::write(output_fd_, data + written, size - written);
      if (result <= 0) break;
      written += static_cast<size_t>(result);
    }
  } else {
    body_.append(data, size);
  }
  bytes_received_ += static_cast<int64_t>(size);

  int64_t elapsed_us = now - stamps_[kRequestStart];
  // The chunk that reaches the limit is kept whole: with a limit of 10000 and chunks of 8096, the
  // read ends with 16192 bytes.
  if (options_.byte_limit > 0 && bytes_received_ >= options_.byte_limit) {
    read_state_ = ReadState::kByteLimit;
    return false;
  }
  if (TimeLimitPassed(now)) {
    read_state_ = ReadState::kTimeLimit;
    return false;
  }
  // The announced length is in. The new state makes Drive return, and a further chunk would be
  // refused at the top.
  if (content_length_ > 0 && bytes_received_ >= content_length_) {
    complete_ = true;
    read_state_ = ReadState::kFinished;
    return true;
  }
  if (options_.speed_limit > 0) {
    int64_t pause_ms = ThrottleDelayMs(throttle_, elapsed_us / 1000, static_cast<int64_t>(size), options_.speed_limit);
    // The wait releases lock_, so getters are not held up and StopBodyThread can set stop_ and end
    // the pause early.
    if (pause_ms > 0) stop_signal_.wait_for(hold, std::chrono::milliseconds(pause_ms), [this] { return stop_; });
  }
  return !stop_;
}

void TimedRequest::ReadBody() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    read_state_ = ReadState::kReading;
    // A missing or unreadable length becomes -1, and then only the end of the transfer or a limit
    // ends the read.
    content_length_ = ParseDecimal(headers_.content_length).value_or(-1);
  }
  if (!options_.output_path.empty()) {
    output_fd_ = ::open(options_.output_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (output_fd_ < 0) {
      error_code_ = kOutputFileFailed;
      std::lock_guard<std::mutex> hold(lock_);
      read_state_ = ReadState::kFinished;
    } else {
      output_path_ = options_.output_path;
    }
  }
  if (error_code_ != kOutputFileFailed) {
    // This has to be set before the transfer is resumed: curl may deliver the held-back bytes from
    // inside that call, and OnBody would otherwise pause again.
    reading_body_ = true;
    curl_easy_pause(transfer_->easy, CURLPAUSE_CONT);
    // As after a chunk, the time limit ends a read that waits for more once
    // some has come (the first chunk is always waited for).
    transfer_->Drive([this] {
      std::lock_guard<std::mutex> hold(lock_);
      if (read_state_ == ReadState::kReading && bytes_received_ > 0 && TimeLimitPassed(NowUs())) {
        read_state_ = ReadState::kTimeLimit;
      }
      return stop_ || read_state_ != ReadState::kReading;
    });
    // Closed before FinishRequest sends event 9, so a listener told of the end no longer finds the
    // file held open here.
    if (output_fd_ >= 0) ::close(output_fd_);
    output_fd_ = -1;
    std::lock_guard<std::mutex> hold(lock_);
    // If the state is still kReading, no limit and no full length ended the read, so curl's own
    // result is looked at.
    if (transfer_->done && read_state_ == ReadState::kReading) {
      if (int error = ReadError(transfer_->result)) error_code_ = error;
    }
    // A stopped or broken read ends as kFinished too; complete_ and error_code_ tell the cases
    // apart.
    if (read_state_ == ReadState::kReading) read_state_ = ReadState::kFinished;
    if (content_length_ > 0 && bytes_received_ >= content_length_) complete_ = true;
  }
  FinishRequest();
}

// Both callers hold lock_ already. Taking it here again would deadlock, as std::mutex cannot be
// locked twice by one thread.
bool TimedRequest::TimeLimitPassed(int64_t now) const {
  return options_.time_limit_us > 0 && now - stamps_[kRequestStart] >= options_.time_limit_us;
}

bool TimedRequest::AnswerOverdue() const {
  // A timeout of 0 means no limit. The 64-bit factor keeps a timeout above 2147483 ms, about 36
  // minutes, from overflowing an int.
  return options_.answer_timeout_ms > 0 &&
         NowUs() - stamps_[kRequestStart] >= options_.answer_timeout_ms * int64_t{1000};
}

void TimedRequest::FinishRequest() {
  // The phases are worked out before event 9, so the listener finds the final figures.
  ComputePhaseTimes();
  busy_ = false;
  Notify(9);
}

void TimedRequest::ComputePhaseTimes() {
  std::lock_guard<std::mutex> hold(lock_);
  auto span = [this](Stamp earlier, Stamp later) -> int64_t {
    // A phase whose stamps are missing or out of order counts as 0, for instance when an answer
    // arrives before the request was fully sent.
    if (stamps_[earlier] == 0 || stamps_[later] == 0 || stamps_[later] < stamps_[earlier]) return 0;
    return stamps_[later] - stamps_[earlier];
  };
  phases_.dns_us = span(kDnsStart, kDnsEnd);
  phases_.connect_us = span(kConnectStart, kConnected);
  // The handshake has no stamp of its own: it is the gap between the TCP connection and the moment
  // the request is about to go out.
  phases_.ssl_us = scheme_code_ == kSchemeHttps ? span(kConnected, kSendStart) : 0;
  phases_.send_us = span(kSendStart, kWaitStart);
  phases_.wait_us = span(kWaitStart, kFirstResponse);
  phases_.receive_us = span(kFirstResponse, kLastData);
}

int64_t TimedRequest::status_code() const { return ParseDecimal(headers_.status_code).value_or(0); }

// Like the getters below, this returns a copy made under the lock, because a body thread may still
// be adding to the original.
std::string TimedRequest::body() const {
  std::lock_guard<std::mutex> hold(lock_);
  return body_;
}

int64_t TimedRequest::bytes_received() const {
  std::lock_guard<std::mutex> hold(lock_);
  return bytes_received_;
}

ReadState TimedRequest::read_state() const {
  std::lock_guard<std::mutex> hold(lock_);
  return read_state_;
}

bool TimedRequest::complete() const {
  std::lock_guard<std::mutex> hold(lock_);
  return complete_;
}

PhaseDurations TimedRequest::phase_durations() const {
  std::lock_guard<std::mutex> hold(lock_);
  return phases_;
}

namespace {

TimedRequestOptions FetchOptions(const std::string& url, int64_t byte_limit, int64_t time_limit_ms,
                                 bool use_system_proxy, const std::string& proxy_user,
                                 const std::string& proxy_password) {
  TimedRequestOptions options;
  options.url = url;
  options.read_mode = ReadMode::kReadInCallingThread;
  options.verb = 0;
  options.close_connection = true;
  options.byte_limit = byte_limit;
  options.time_limit_us = time_limit_ms * 1000;
  options.use_system_proxy = use_system_proxy;
  // The proxy login is used only when both parts are given; one alone is ignored.
  if (!proxy_user.empty() && !proxy_password.empty()) {
    options.proxy_user = proxy_user;
    options.proxy_password = proxy_password;
  }
  return options;
}

// Status 200 and a body that is not empty and was not cut short (by a broken
// connection or a stall).
bool FetchAnswered(const TimedRequest& request, int ran) {
  // With "Content-Length: 1000", a read that ends by itself after 400 bytes is short. A read ended
  // by the byte or time limit has another state, so what came until then still counts as an
  // answer.
  bool short_body = request.read_state() == ReadState::kFinished &&
                    !request.headers().content_length.empty() && !request.complete();
  return ran == 1 && request.error_code() == 0 && request.status_code() == 200 &&
         request.bytes_received() > 0 && !short_body;
}

// Scheme, host (in lower case) and port of an address.
std::optional<std::string> OriginOf(const std::string& url) {
  std::optional<RequestUrlParts> parts = SplitRequestUrl(url);
  if (!parts) return std::nullopt;
  std::string host = parts->host;
  for (char& c : host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return std::to_string(parts->scheme_code) + "://" + host + ":" + std::to_string(parts->port);
}

constexpr int kMostFetchRedirects = 10;

}  // namespace

int FetchUrlToString(const std::string& url, std::string* body, int64_t* receive_us, int* error,
                     int64_t byte_limit, int64_t time_limit_ms, bool use_system_proxy,
                     const std::string& proxy_user, const std::string& proxy_password) {
  TimedRequest request;
  request.ApplyOptions(
      FetchOptions(url, byte_limit, time_limit_ms, use_system_proxy, proxy_user, proxy_password));
  int ran = request.Run();
  // Set on failure as well, and it may be 0 then, for instance for a 204 answer. The body and the
  // time are written only on success.
  if (error) *error = request.error_code();
  if (!FetchAnswered(request, ran)) return 0;
  if (body) *body = request.body();
  if (receive_us) *receive_us = request.phase_durations().receive_us;
  return 1;
}

int FetchUrlToStringWithin(const std::string& url, const FetchLimits& limits, bool use_system_proxy) {
  const std::optional<std::string> origin = OriginOf(url);
  // Zero would mean "no limit" in the request's options, so both limits have to be positive here.
  if (!origin || limits.bytes <= 0 || limits.milliseconds <= 0) return 0;
  // One deadline covers the whole chain: with 5000 ms and a first hop that took 1200, the next one
  // gets at most 3800.
  const int64_t deadline_us = NowUs() + limits.milliseconds * 1000;
  std::string address = url;
  // Ten redirects allow up to eleven requests; if the last answer is a redirect too, the fetch
  // fails.
  for (int hop = 0; hop <= kMostFetchRedirects; ++hop) {
    const int64_t left_ms = (deadline_us - NowUs()) / 1000;
    if (left_ms <= 0) return 0;
    TimedRequestOptions options = FetchOptions(address, limits.bytes, left_ms, use_system_proxy, "", "");
    // Redirects are followed by this loop and not by curl, so that each target is checked before
    // anything is sent to it.
    options.follow_redirects = false;
    // The time left also bounds a stall, in whole seconds rounded up: 2300 ms gives 3 seconds.
    options.answer_timeout_ms = static_cast<int>(left_ms);
    // A body that has not begun by then is no answer either.
    options.stall_timeout_seconds = static_cast<int>((left_ms + 999) / 1000);
    TimedRequest request;
    request.ApplyOptions(options);
    int ran = request.Run();
    const std::string& redirect = request.headers().redirect_url;
    // Anything but a redirect with a target is the final answer. A redirect without one ends here
    // as well and fails, its status not being 200.
    if (ran != 1 || !IsFollowedRedirect(request.headers().status_code) || redirect.empty()) {
      return FetchAnswered(request, ran) ? 1 : 0;
    }
    // The target must keep the scheme, host and port of the first address, so even a move from
    // http to https on the same host is refused.
    if (OriginOf(redirect) != origin) return 0;
    address = redirect;
  }
  return 0;
}

}  // namespace launcher
