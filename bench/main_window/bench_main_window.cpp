// What the whole program adds to a page load: one local page with 30
// resources, loaded 12 times through the main window (navigate call to
// document complete, with capture, milestones, pictures and panes) and 12
// times by the browser layer alone, in turns, in the same browser. Prints
// both medians, then their ratio (target: at most 1.15). Built into the
// program folder so that the window finds its skin; run on a display.

#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "app/ferrolux.h"
#include "app/ferrolux_app.h"
#include "bench/common/page_benchmark.h"
#include "browser/browser.h"
#include "browser/testing/browser_fixture.h"
#include "outside/hook/hook_browser.h"
#include "platform/message_box.h"
#include "testing/test_home.h"

namespace {

constexpr int kResources = 30;
constexpr int kRounds = 12;

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  // A home of its own: the history, settings and data that earlier runs
  // (or the user) left would otherwise weigh on the figures.
  testing_support::TestHome home;
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "no display\n");
    return 1;
  }
  browser_testing::LocalServer server(/*tcp_nodelay=*/true);
  bench_support::ServePageWithResources(server, kResources, "height:1200px");
  auto browser = bench_support::LaunchBrowserWithoutCache();
  if (!browser) return 1;
  // As the program keeps it.
  browser->KeepSpareTab(true);
  hook_browser::UseBrowser(browser.get());
  auto frame = std::make_unique<app::CFerrolux>(browser.get(), app::MakeMainWindowParts());
  if (!frame->CreateMainWindow()) return 1;
  browser_testing::FrameLoadRecorder recorder;
  std::string error;
  auto tab = browser->OpenTab(&recorder, &error);
  if (!tab) return 1;

  std::vector<double> program, alone;
  for (int round = 0; round < 2 * kRounds + 2; ++round) {
    const std::string url = server.Url("/page?" + std::to_string(round));
    const auto start = std::chrono::steady_clock::now();
    const bool through_program = round % 2 == 0;
    if (through_program) {
      frame->NavigateToUrl(url);
      if (!browser_testing::RunMainLoopUntil([&] { return frame->play_state() == app::kIdle; })) return 1;
    } else if (!browser_testing::LoadPage(*tab, recorder, url)) {
      return 1;
    }
    const double ms = MillisecondsSince(start);
    if (through_program) {
      // What the page left for after its document complete is done before
      // the next load, untimed, so that no load shares the machine with it.
      if (!browser_testing::RunMainLoopUntil([&] { return !frame->page_work_pending(); })) return 1;
      // The window keeps at most 20 items: each round's goes again.
      std::shared_ptr<capture::DataItem> item = frame->hub().GetCurrentDataItem();
      if (item) frame->hub().RemoveDataItem(item);
    }
    if (round >= 2) (through_program ? program : alone).push_back(ms);
  }
  tab.reset();
  frame.reset();
  HttpDetoursDetach();
  hook_browser::UseBrowser(nullptr);

  const double median_program = bench_support::Median(program), median_alone = bench_support::Median(alone);
  std::printf("page with %d resources, %d loads each, cache disabled\n", kResources, kRounds);
  std::printf("browser layer alone:   median %.1f ms\n", median_alone);
  std::printf("through the program:   median %.1f ms\n", median_program);
  std::printf("ratio program/alone: %.3f (target at most 1.15)\n", median_program / median_alone);
  return 0;
}
