// Elements filed from the interception library's threads while the window
// thread makes, shows, fills and removes items: run under ThreadSanitizer,
// any access to the hub's data outside its lock is reported as a race.

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <thread>

#include "capture/capture_test_support.h"
#include "capture/data_control_center.h"
#include "outside/hook/hook_script.h"

namespace capture {
namespace {

using testing_fakes::Delivery;
using testing_fakes::QueuedSnapShots;
using testing_fakes::RecordingChartOutput;

constexpr int kFilingThreads = 8;
constexpr int kLeastDeliveriesPerThread = 500;
constexpr int kItemRounds = 60;

TEST(DataControlCenterRace, FilingWhileItemsComeAndGo) {
  hook_script::Reset();
  struct ResetAtEnd {
    ~ResetAtEnd() { hook_script::Reset(); }
  } reset_at_end;
  DataControlCenter hub;
  RecordingChartOutput chart;
  QueuedSnapShots snapshots;
  HttpDetoursAttach();
  SetHttpHook(&hub);
  HttpHook_Init();
  hub.SetStrategy(std::make_unique<PlayBrowserDeal>());
  hub.SetChartOutput(&chart);
  hub.SetSnapShotSource(&snapshots);

  hub.NewDataItem();  // so that filing never depends on who starts first
  std::latch start(kFilingThreads + 2);
  std::atomic<int> filed{0};
  std::atomic<bool> window_done{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < kFilingThreads; ++t) {
    threads.emplace_back([&, t] {
      start.arrive_and_wait();
      // Until the window thread is done, whatever the scheduling.
      for (int n = 0; n < kLeastDeliveriesPerThread || !window_done; ++n) {
        Delivery element(n % 40 + 100 * t, "http://t" + std::to_string(t) + "/" + std::to_string(n % 7), "200");
        element.record.wait_time = n;
        if (hook_script::Deliver(element.record, 1 + n % 2) == 0) ++filed;
      }
    });
  }
  // The chart feed's walk over the shown page's pictures.
  threads.emplace_back([&] {
    start.arrive_and_wait();
    while (!window_done) {
      if (auto page = hub.GetShownPage()) {
        std::lock_guard guard(page->screenshots.mutex());
        if (ScreenshotEntry* entry = page->screenshots.FindScreenshot(kStartRenderPoint))
          if (entry->image_path.empty()) entry->image_path = "filled by the feed";
      }
    }
  });

  start.arrive_and_wait();
  for (int round = 0; round < kItemRounds; ++round) {
    if (round % 3 == 0) snapshots.Queue(32, 24);
    auto item = hub.NewDataItem();
    hub.OutputStartRender(round);
    hub.OutputFirstScreen(round + 1);
    DocumentCompleteInfo info{round + 2, "http://page/"};
    hub.OutputDocumentComplete(&info);
    {
      std::lock_guard guard(hub.lock());
      hub.set_shown_index(round % static_cast<int>(hub.items().size()));
      if (auto shown = hub.GetShownPage()) hub.FillPageResult(*shown);
    }
    if (round % 4 == 3) {
      std::shared_ptr<DataItem> oldest;
      {
        std::lock_guard guard(hub.lock());
        oldest = hub.items().front();
      }
      hub.RemoveDataItem(oldest);
    }
  }
  window_done = true;
  for (std::thread& thread : threads) thread.join();

  HttpDetoursDetach();
  std::lock_guard guard(hub.lock());
  EXPECT_EQ(hub.items().size(), static_cast<size_t>(1 + kItemRounds - kItemRounds / 4));
  EXPECT_GT(filed.load(), 0);
  for (const auto& item : hub.items())
    for (const auto& element : item->pages[0]->elements) EXPECT_NE(element->record().url, nullptr);
}

}  // namespace
}  // namespace capture
