/*
 * Fetches an icon into memory, decodes and shrinks it, saves it and then tells the window.
 * RunSiteIconJob takes these steps in order on the calling thread and stops at the first that
 * fails, so a message is posted only for a saved icon. StartSiteIconThread runs the same job on a
 * thread that owns it.
 */
#include "app/site_icon_download.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "platform/debug_trace.h"
#include "platform/image/image.h"

namespace app {
namespace {

constexpr int kIconSide = 16;
constexpr long kMaxRedirects = 5;

struct Body {
  std::string bytes;
  size_t limit;
};

size_t KeepBody(char* data, size_t size, size_t count, void* target) {
  auto* body = static_cast<Body*>(target);
  const size_t length = size * count;
  // A count other than `length` makes curl fail the transfer. With a limit of 1024, two pieces of
  // 512 fit exactly and a third ends it.
  if (body->bytes.size() + length > body->limit) return 0;  // ends the transfer
  body->bytes.append(data, length);
  return length;
}

struct EasyCleanup {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};

// The body of a successful answer, or nothing.
std::optional<std::string> FetchHttpBody(const SiteIconJob& job) {
  static std::once_flag curl_ready;
  // Jobs may run on several threads at once; the first sets curl up and the others wait for it.
  std::call_once(curl_ready, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  std::unique_ptr<CURL, EasyCleanup> easy(curl_easy_init());
  if (!easy) return std::nullopt;
  Body body{{}, job.max_bytes};
  CURL* handle = easy.get();
  curl_easy_setopt(handle, CURLOPT_URL, job.icon_address.c_str());
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(handle, CURLOPT_MAXREDIRS, kMaxRedirects);
  // Without this an error page, such as that of a 404, would count as a fetched body.
  curl_easy_setopt(handle, CURLOPT_FAILONERROR, 1L);
  // Keeps curl from using signals for its time-outs, which do not suit a process with several
  // threads.
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(job.time_out.count()));
  // Refuses an answer whose announced length is over the cap; KeepBody counts what really arrives.
  curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(job.max_bytes));
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &KeepBody);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &body);
  if (curl_easy_perform(handle) != CURLE_OK) return std::nullopt;
  return std::move(body.bytes);
}

}  // namespace

int RunSiteIconJob(const SiteIconJob& job) {
  std::optional<std::string> bytes = FetchHttpBody(job);
  if (!bytes) {
    DebugTrace("++++Download icon:%s failed++++\n", job.icon_address.c_str());
    return -1;
  }
  std::optional<image::Bitmap> icon = image::DecodeImage(*bytes);
  if (!icon) return -1;
  const image::Bitmap small = image::Resample(*icon, kIconSide, kIconSide);
  if (small.empty() || !image::SavePngFile(job.png_path, small)) return -1;
  if (job.window != 0) platform::PostMessage(job.window, WM_REFRESH_HISTORY, 0, 0);
  return 0;
}

void StartSiteIconThread(SiteIconJob job) {
  try {
    std::thread([job = std::move(job)] { RunSiteIconJob(job); }).detach();
  } catch (const std::system_error&) {
    // No thread, no icon: the next visit of the site asks again.
  }
}

}  // namespace app
