#include "launcher/url_download.h"

#include <curl/curl.h>

#include <cstdio>
#include <memory>

#include "launcher/curl_once.h"

namespace launcher {

namespace {

// A download that makes no progress for this long has failed.
constexpr long kStalledSeconds = 30;

size_t WriteToFile(char* data, size_t size, size_t count, void* file) {
  return std::fwrite(data, size, count, static_cast<FILE*>(file)) * size;
}

int StopRequested(void* stop, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<std::stop_token*>(stop)->stop_requested() ? 1 : 0;
}

struct FileCloser {
  void operator()(FILE* file) const { std::fclose(file); }
};
struct EasyCleanup {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};

}  // namespace

bool DownloadUrlToFile(const std::string& url, const std::filesystem::path& file, std::stop_token stop) {
  InitialiseCurlOnce();
  std::unique_ptr<CURL, EasyCleanup> easy(curl_easy_init());
  if (!easy) return false;
  std::unique_ptr<FILE, FileCloser> output(std::fopen(file.c_str(), "wbe"));
  if (!output) return false;
  curl_easy_setopt(easy.get(), CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy.get(), CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy.get(), CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy.get(), CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy.get(), CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(easy.get(), CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy.get(), CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(easy.get(), CURLOPT_LOW_SPEED_TIME, kStalledSeconds);
  curl_easy_setopt(easy.get(), CURLOPT_WRITEFUNCTION, &WriteToFile);
  curl_easy_setopt(easy.get(), CURLOPT_WRITEDATA, output.get());
  curl_easy_setopt(easy.get(), CURLOPT_XFERINFOFUNCTION, &StopRequested);
  curl_easy_setopt(easy.get(), CURLOPT_XFERINFODATA, &stop);
  curl_easy_setopt(easy.get(), CURLOPT_NOPROGRESS, 0L);
  bool downloaded = curl_easy_perform(easy.get()) == CURLE_OK;
  downloaded = std::fclose(output.release()) == 0 && downloaded;
  if (!downloaded) {
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
  }
  return downloaded;
}

}  // namespace launcher
