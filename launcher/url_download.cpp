/*
 * Fetches an http or https address into a temporary file and renames it over the target at the
 * end. Redirects are walked by hand, one request per hop, so that each target's host and port can
 * be compared with the first address before it is contacted. During a transfer libcurl calls back
 * with each piece of the body, where the size limit is kept, and for progress, where the stop
 * token is read. Failures after the temporary file is made meet in one clean-up at the end.
 */
#include "launcher/url_download.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "launcher/curl_once.h"

namespace launcher {

namespace {

// A download that makes no progress for this long has failed.
constexpr long kStalledSeconds = 30;
constexpr int kMostRedirects = 10;
// Between a partial download's target name and its six random characters.
constexpr char kPartialMarker[] = ".partial-";
// Must equal the number of X in the pattern given to mkostemp, since IsPartialDownload counts back
// from the end of the name by it.
constexpr size_t kRandomPart = 6;

struct EasyCleanup {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct UrlCleanup {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

// Shared by all hops of one download: the same open file, and a byte count that StartOver sets
// back. A max_bytes of 0 means no limit.
struct Output {
  int fd = -1;
  int64_t written = 0;
  int64_t max_bytes = 0;
};

// libcurl takes a return value other than the number of bytes it handed over as an error, so 0
// ends the transfer and Fetch returns false.
size_t WriteToFile(char* data, size_t size, size_t count, void* user) {
  auto* output = static_cast<Output*>(user);
  size_t bytes = size * count;
  output->written += static_cast<int64_t>(bytes);
  // Checked before writing, so the piece that crosses the limit is dropped whole. This also covers
  // a body whose length was not announced.
  if (output->max_bytes > 0 && output->written > output->max_bytes) return 0;  // aborts the transfer
  // write may take fewer bytes than offered; the loop goes on from where it stopped.
  for (size_t done = 0; done < bytes;) {
    ssize_t wrote = ::write(output->fd, data + done, bytes - done);
    if (wrote <= 0) return 0;
    done += static_cast<size_t>(wrote);
  }
  return bytes;
}

// A result other than 0 makes libcurl abort. It also calls this while no data arrives, so a stop
// is noticed on a silent connection.
int StopRequested(void* stop, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<std::stop_token*>(stop)->stop_requested() ? 1 : 0;
}

// "host:port" of an address, the host lower-cased, the scheme's port when none is given.
std::optional<std::string> Authority(const std::string& url) {
  std::unique_ptr<CURLU, UrlCleanup> parsed(curl_url());
  if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return std::nullopt;
  char* host = nullptr;
  char* port = nullptr;
  std::optional<std::string> authority;
  if (curl_url_get(parsed.get(), CURLUPART_HOST, &host, 0) == CURLUE_OK &&
      curl_url_get(parsed.get(), CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK) {
    std::string text = host;
    // tolower is undefined for negative values, hence the step through unsigned char.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    authority = text + ":" + port;
  }
  // The text has been copied by now. curl_free accepts null, so a failed lookup needs no branch of
  // its own.
  curl_free(host);
  curl_free(port);
  return authority;
}

// One request without following redirects; the body goes to output. The
// redirect target, if any, goes to redirect.
bool Fetch(const std::string& url, Output* output, std::stop_token* stop, std::string* redirect) {
  std::unique_ptr<CURL, EasyCleanup> easy(curl_easy_init());
  if (!easy) return false;
  curl_easy_setopt(easy.get(), CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy.get(), CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy.get(), CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(easy.get(), CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(easy.get(), CURLOPT_NOSIGNAL, 1L);
  // Less than one byte a second for kStalledSeconds ends the transfer; a slow download that keeps
  // moving has no time limit.
  curl_easy_setopt(easy.get(), CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(easy.get(), CURLOPT_LOW_SPEED_TIME, kStalledSeconds);
  // Refuses an announced length above the limit before any body is read.
  if (output->max_bytes > 0) {
    curl_easy_setopt(easy.get(), CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(output->max_bytes));
  }
  curl_easy_setopt(easy.get(), CURLOPT_WRITEFUNCTION, &WriteToFile);
  curl_easy_setopt(easy.get(), CURLOPT_WRITEDATA, output);
  curl_easy_setopt(easy.get(), CURLOPT_XFERINFOFUNCTION, &StopRequested);
  curl_easy_setopt(easy.get(), CURLOPT_XFERINFODATA, stop);
  // Without this libcurl never calls StopRequested.
  curl_easy_setopt(easy.get(), CURLOPT_NOPROGRESS, 0L);
  if (curl_easy_perform(easy.get()) != CURLE_OK) return false;
  long status = 0;
  char* location = nullptr;
  curl_easy_getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &status);
  // The address belongs to the handle, so it is copied before the handle is freed on return.
  curl_easy_getinfo(easy.get(), CURLINFO_REDIRECT_URL, &location);
  redirect->clear();
  if (status >= 300 && status < 400) {
    if (!location) return false;
    *redirect = location;
  }
  return true;
}

// A redirect answer may have a body of its own, already in the file. Truncating alone would keep
// the old write position and leave a gap of zero bytes before the next body.
bool StartOver(Output* output) {
  output->written = 0;
  return ::ftruncate(output->fd, 0) == 0 && ::lseek(output->fd, 0, SEEK_SET) == 0;
}

bool FetchFollowingSameHost(std::string url, Output* output, std::stop_token* stop) {
  std::optional<std::string> origin = Authority(url);
  if (!origin) return false;
  // Up to eleven requests: the first and ten redirects. If the eleventh answer redirects again,
  // the download fails.
  for (int hop = 0; hop <= kMostRedirects; ++hop) {
    std::string redirect;
    if (!Fetch(url, output, stop, &redirect)) return false;
    if (redirect.empty()) return true;
    // Compared with the first address, not the previous hop. Going from http to https without
    // explicit ports is refused too, as 80 and 443 differ.
    if (Authority(redirect) != origin || !StartOver(output)) return false;
    url = redirect;
  }
  return false;
}

}  // namespace

bool DownloadUrlToFile(const std::string& url, const std::filesystem::path& file, std::stop_token stop,
                       int64_t max_bytes) {
  InitialiseCurlOnce();
  std::string pattern =
      (file.parent_path() / ("." + file.filename().string() + kPartialMarker + "XXXXXX")).string();
  // mkostemp writes the chosen characters into this buffer, so it must be writable and end in a
  // zero byte.
  std::vector<char> temporary(pattern.begin(), pattern.end());
  temporary.push_back('\0');
  Output output;
  output.max_bytes = max_bytes;
  output.fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  bool downloaded = output.fd >= 0 && FetchFollowingSameHost(url, &output, &stop);
  // close comes first in the condition so that it runs after a failed download too; an error it
  // reports also fails the download.
  if (output.fd >= 0) downloaded = ::close(output.fd) == 0 && downloaded;
  std::error_code ignored;
  if (downloaded) downloaded = ::rename(temporary.data(), file.c_str()) == 0;
  if (!downloaded) {
    // Without a descriptor no temporary file was made. The target is removed in either case, even
    // an older file that was there before the call.
    if (output.fd >= 0) ::unlink(temporary.data());
    std::filesystem::remove(file, ignored);
  }
  return downloaded;
}

bool IsPartialDownload(const std::filesystem::path& file) {
  const std::string name = file.filename().string();
  const size_t marker = std::string_view(kPartialMarker).size();
  // The shortest match has 17 characters: the dot, one of the target's name, nine of the marker
  // and six random ones. In ".a.partial-Ab12Cd" the marker is looked for at 17 - 6 - 9 = 2.
  return name.size() > 1 + marker + kRandomPart && name.front() == '.' &&
         name.compare(name.size() - kRandomPart - marker, marker, kPartialMarker) == 0;
}

}  // namespace launcher
