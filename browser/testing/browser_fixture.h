#pragma once
// Helpers for tests that drive Debian's Chromium against a server on
// 127.0.0.1: the server, waiting on the GLib main loop, decoding pictures.

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "browser/browser.h"

namespace browser_testing {

using namespace std::chrono_literals;

// Generous for a loaded two-core machine; nothing waits this long when it works.
constexpr std::chrono::milliseconds kPatience = 60s;

// A cpp-httplib server on 127.0.0.1 and a free port, running on its own
// thread; it remembers the path and headers of every request it received.
class LocalServer {
 public:
  LocalServer();
  ~LocalServer();

  httplib::Server& http() { return server_; }
  // Starts serving; call after the routes are set.
  void Start();
  std::string Url(const std::string& path) const;
  // A plain page at path.
  void Page(const std::string& path, const std::string& html);

  struct Seen {
    std::string path;
    httplib::Headers headers;
  };
  std::vector<Seen> Requests() const;
  int CountRequests(const std::string& path) const;
  // Waits (on a condition, not the main loop) until a request for path was
  // answered.
  bool WaitForRequest(const std::string& path, std::chrono::milliseconds timeout = kPatience) const;

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  mutable std::mutex lock_;
  mutable std::condition_variable arrived_;
  std::vector<Seen> requests_;
};

// Runs the default GLib main context until done() holds or the time-out
// passes; true when done() held.
bool RunMainLoopUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = kPatience);

// Remembers the address of the last top frame that finished loading.
struct TopLoadListener : browser::TabListener {
  std::string loaded;
  void OnFrameLoaded(browser::Tab&, const browser::FrameInfo& frame) override {
    if (frame.is_top) loaded = frame.url;
  }
};

// Chromium with one tab for a test; null, with error set, when either
// cannot be had. The tab goes before the browser.
struct LiveTab {
  std::unique_ptr<browser::Browser> browser;
  std::unique_ptr<browser::Tab> tab;
  std::string error;
};
LiveTab OpenLiveTab(browser::TabListener* listener);

// Navigates and runs the main loop until the top frame of url has loaded.
bool LoadPage(browser::Tab& tab, TopLoadListener& listener, const std::string& url);

// A decoded PNG: width x height pixels, 0xAARRGGBB, row by row.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x] & 0xFFFFFF; }
};
Picture DecodePng(const std::string& png);

}  // namespace browser_testing
