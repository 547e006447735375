#pragma once
// The site-icon download: one detached thread per missing icon fetches a
// site's "/favicon.ico" over HTTP (redirects followed, a size cap and a
// time-out), decodes it as ICO, PNG or JPEG, stores it as a 16x16 PNG and
// posts WM_REFRESH_HISTORY to the main window, so that the window thread
// shows the new icon. A window that is gone by then drops the message.
//
// The thread owns its job and touches nothing else but the icon file; it
// may still run at exit.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string>

#include "platform/window_messages.h"

namespace app {

// Posted (wParam 0, lParam 0) when a site icon has been stored.
inline constexpr uint32_t WM_REFRESH_HISTORY = 2024;

struct SiteIconJob {
  std::string icon_address;            // "http://host[:port]/favicon.ico"
  std::filesystem::path png_path;      // where the 16x16 PNG goes
  platform::WindowHandle window = 0;   // told when the icon is stored; 0 tells nobody
  size_t max_bytes = 1 << 20;          // a larger answer is dropped
  std::chrono::milliseconds time_out{30000};
};

// Runs the job on the calling thread: 0 when the icon was stored, -1 when
// nothing could be fetched or decoded (a failed fetch is traced).
int RunSiteIconJob(const SiteIconJob& job);

// Runs the job on a new detached thread.
void StartSiteIconThread(SiteIconJob job);

}  // namespace app
