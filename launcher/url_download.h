#pragma once
// Downloads an address into a local file, the way the system's URL
// download routine does: the proxy of the environment is used and an HTTP
// error status is a failure. Redirects are followed only to the same host
// and port, so the server named in the address decides what arrives. The
// body goes to a fresh temporary file beside the target, which replaces the
// target only when the whole body arrived: a link in the target's place is
// replaced, never followed. A failed or stopped download leaves no file
// behind.
//
// Any thread; blocks until the download ends, fails or stop is requested.

#include <cstdint>
#include <filesystem>
#include <stop_token>
#include <string>

namespace launcher {

// max_bytes > 0: a body larger than that is a failure, and no more than
// that is ever written.
bool DownloadUrlToFile(const std::string& url, const std::filesystem::path& file, std::stop_token stop = {},
                       int64_t max_bytes = 0);

// Whether file is the unfinished body of a download (".<target>.partial-"
// and six characters, beside the target), as a killed process leaves it.
bool IsPartialDownload(const std::filesystem::path& file);

}  // namespace launcher
