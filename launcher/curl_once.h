#pragma once
// The HTTP library's process-wide set-up, done once before its first use by
// whichever thread comes first.

namespace launcher {

void InitialiseCurlOnce();

}  // namespace launcher
