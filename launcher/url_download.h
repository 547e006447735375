#pragma once
// Downloads an address into a local file, the way the system's URL
// download routine does: redirects are followed, the proxy of the
// environment is used, an HTTP error status is a failure. A failed or
// stopped download leaves no file behind.
//
// Any thread; blocks until the download ends, fails or stop is requested.

#include <filesystem>
#include <stop_token>
#include <string>

namespace launcher {

bool DownloadUrlToFile(const std::string& url, const std::filesystem::path& file, std::stop_token stop = {});

}  // namespace launcher
