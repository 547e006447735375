/*
 * Runs libcurl's global set-up once; callers arriving during it wait.
 */
#include "launcher/curl_once.h"

#include <curl/curl.h>

#include <mutex>

namespace launcher {

void InitialiseCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace launcher
