#pragma once
// Helpers for tests that drive Debian's Chromium against a server on
// 127.0.0.1: the server, waiting on the GLib main loop, a listener that
// records frame loads, fixtures that share one browser across a test suite,
// decoding pictures.

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "browser/browser.h"

namespace browser_testing {

using namespace std::chrono_literals;

// Generous for a loaded two-core machine; nothing waits this long when it works.
constexpr std::chrono::milliseconds kPatience = 60s;

// A cpp-httplib server on 127.0.0.1 and a free port, running on its own
// thread; it remembers the method, path, headers and parameters of every
// request it received, under a lock, so tests read what the server's thread
// saw through Requests() and LastRequest() rather than through variables its
// handlers write.
class LocalServer {
 public:
  // Nagle's rule: with it on (cpp-httplib's default) a reply that follows
  // a small one on a kept-alive connection waits for the client's delayed
  // acknowledgement, up to 40 ms; timings that must not measure that wait
  // turn it off (`tcp_nodelay`).
  explicit LocalServer(bool tcp_nodelay = false);
  ~LocalServer();

  httplib::Server& http() { return server_; }
  // Starts serving; call after the routes are set.
  void Start();
  std::string Url(const std::string& path) const;
  // A plain page at path.
  void Page(const std::string& path, const std::string& html);

  struct Seen {
    std::string method;
    std::string path;
    httplib::Headers headers;
    httplib::Params params;
    // The first value of the query or form parameter name; empty without one.
    std::string Param(const std::string& name) const {
      auto found = params.find(name);
      return found == params.end() ? std::string() : found->second;
    }
  };
  std::vector<Seen> Requests() const;

  int CountRequests(const std::string& path) const;
  // Waits (on a condition, not the main loop) until a request for path was
  // answered.
  bool WaitForRequest(const std::string& path, std::chrono::milliseconds timeout = kPatience) const;
  // Waits the same way and gives the latest request for path; nullopt when
  // none was answered in time. The server writes a request down only after
  // its answer is sent, so the client may have its page first.
  std::optional<Seen> LastRequest(const std::string& path, std::chrono::milliseconds timeout = kPatience) const;
  // Waits the same way until count requests for path were answered.
  bool WaitForRequests(const std::string& path, int count, std::chrono::milliseconds timeout = kPatience) const;

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  mutable std::mutex lock_;
  mutable std::condition_variable arrived_;
  std::vector<Seen> requests_;
};

// testing_support::RunMainLoopUntil with the browser tests' patience.
bool RunMainLoopUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = kPatience);

// A tab listener that writes down every frame that finished loading, in
// order (a page's frames come before its top frame). Tests that hear more of
// the tab derive from it.
class FrameLoadRecorder : public browser::TabListener {
 public:
  void OnFrameLoaded(browser::Tab&, const browser::FrameInfo& frame) override { loaded.push_back(frame); }
  // Whether the top frame of url is among the loaded ones.
  bool TopLoaded(const std::string& url) const;

  std::vector<browser::FrameInfo> loaded;
};

// Forgets what recorder saw, navigates tab to url and runs the main loop
// until the top frame of url has loaded; false when the navigation failed or
// the page did not load in time.
bool LoadPage(browser::Tab& tab, FrameLoadRecorder& recorder, const std::string& url);

// A test suite whose tests share one Chromium, launched before the first test
// of the suite and ended after its last (its pages, cookies and cache are the
// suite's). Each test gets a fresh LocalServer, started by the test once its
// routes are set. Main thread only, as the browser layer is.
class SharedBrowserTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  // Fails the test when the suite has no browser; derived fixtures call it
  // first and stop on a fatal failure.
  void SetUp() override;

  // The suite's browser, owned by the suite.
  static browser::Browser* browser() { return browser_.get(); }

  LocalServer server_;

 private:
  static std::unique_ptr<browser::Browser> browser_;
};

// A shared-browser test with a tab of its own, opened before the test with
// listener_ as its listener and closed after it. Listener is a
// FrameLoadRecorder or derives from one.
template <class Listener = FrameLoadRecorder>
class SharedBrowserTabTest : public SharedBrowserTest {
 protected:
  void SetUp() override {
    SharedBrowserTest::SetUp();
    if (HasFatalFailure()) return;
    std::string error;
    tab_ = browser()->OpenTab(&listener_, &error);
    ASSERT_NE(tab_, nullptr) << error;
  }

  // Loads path of the test's server; fails the test unless its top frame loaded.
  void Load(const std::string& path) { ASSERT_TRUE(LoadPage(*tab_, listener_, server_.Url(path))) << path; }

  Listener listener_;
  // Declared after the listener, so the tab goes first.
  std::unique_ptr<browser::Tab> tab_;
};

// A decoded PNG: width x height pixels, 0xAARRGGBB, row by row.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x] & 0xFFFFFF; }
};
Picture DecodePng(const std::string& png);

}  // namespace browser_testing
