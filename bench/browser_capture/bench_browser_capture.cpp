// How much the capture costs a page load: one local page with 30 resources,
// loaded 20 times with the capture on and 20 times with it off, in turns, in
// the same browser. Prints both medians, then their ratio (target: at most
// 1.05).

#include <glib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/common/page_benchmark.h"
#include "browser/browser.h"
#include "browser/testing/browser_fixture.h"
#include "outside/hook/hook_browser.h"
#include "outside/hook/http_hook.h"
#include "platform/folders.h"

namespace {

constexpr int kResources = 30;
constexpr int kRounds = 20;

// Copies every record, as the program's data hub does.
class CopyingSink : public IHttpElementSink {
 public:
  int OnHttpElement(const _HttpHookElementA* e) override {
    copies_.emplace_back(std::string(e->url) + e->file_type + e->response_code + e->server_ip + e->request_header +
                         e->response_header);
    return 0;
  }
  int OnHttpElement2(const _HttpHookElementA* e) override { return OnHttpElement(e); }
  size_t count() const { return copies_.size(); }

 private:
  std::vector<std::string> copies_;
};

struct LoadWatcher : browser_testing::FrameLoadRecorder {
  bool capture = false;
  void OnBeforeNavigate(browser::Tab&, const std::string&, bool*) override {
    HttpHook_Release();
    if (capture) HttpHook_Init();
  }
};

}  // namespace

int main() {
  browser_testing::LocalServer server(/*tcp_nodelay=*/true);
  bench_support::ServePageWithResources(server, kResources);
  // Both ways load every resource from the server, none from the cache.
  auto browser = bench_support::LaunchBrowserWithoutCache();
  if (!browser) return 1;
  hook_browser::UseBrowser(browser.get());
  CopyingSink sink;
  SetHttpHook(&sink);
  if (!HttpDetoursAttach()) return 1;
  LoadWatcher watcher;
  std::string error;
  auto tab = browser->OpenTab(&watcher, &error);
  if (!tab) {
    std::fprintf(stderr, "no tab: %s\n", error.c_str());
    return 1;
  }

  std::vector<double> on, off;
  for (int round = 0; round < 2 * kRounds + 2; ++round) {
    // Off: the browser layer alone, nothing listening to its network events.
    watcher.capture = round % 2 == 0;
    if (watcher.capture) {
      HttpDetoursAttach();
    } else {
      HttpDetoursDetach();
    }
    std::string url = server.Url("/page?" + std::to_string(round));
    auto start = std::chrono::steady_clock::now();
    if (!browser_testing::LoadPage(*tab, watcher, url)) {
      std::fprintf(stderr, "the page did not load\n");
      return 1;
    }
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (round < 2) continue;  // warming up
    (watcher.capture ? on : off).push_back(ms);
  }
  HttpHook_Release();
  HttpDetoursDetach();
  SetHttpHook(nullptr);
  tab.reset();
  hook_browser::UseBrowser(nullptr);

  double median_off = bench_support::Median(off), median_on = bench_support::Median(on);
  std::printf("page with %d resources, %d loads each, cache disabled, %zu records delivered\n", kResources, kRounds,
              sink.count());
  std::printf("capture off: median %.1f ms\n", median_off);
  std::printf("capture on:  median %.1f ms\n", median_on);
  std::printf("ratio on/off: %.3f (target at most 1.05)\n", median_on / median_off);
  return 0;
}
