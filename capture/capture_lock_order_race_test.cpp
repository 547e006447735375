// The lock order of capture: the interception library's lock (held while it
// delivers an element) comes before the hub's. Saving all shows a modal box
// for each file it cannot write, and the box's nested loop runs page events,
// which start and release the capture; run under ThreadSanitizer, holding
// the hub's lock across that box is reported as a lock-order inversion, and
// without it the saving would deadlock with a delivery.

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <thread>

#include "capture/capture_test_support.h"
#include "capture/data_control_center.h"
#include "capture/result_data_file.h"
#include "capture/settings_store.h"
#include "outside/hook/hook_script.h"
#include "platform/message_box.h"
#include "testing/test_home.h"

namespace capture {
namespace {

using testing_fakes::Delivery;

constexpr int kDeliveringThreads = 2;
constexpr int kItems = 6;
constexpr int kSaveRounds = 3;

// The modal box of a failed save: while it is up, the page's events restart
// the capture, as a new page load does.
class PageEventsDuringTheBox : public platform::MessageBoxService {
 public:
  PageEventsDuringTheBox() : previous_(platform::InstallMessageBoxService(this)) {}
  ~PageEventsDuringTheBox() override { platform::InstallMessageBoxService(previous_); }
  int Show(const platform::MessageBoxRequest&) override {
    ++boxes;
    HttpHook_Release();
    HttpHook_Init();
    return platform::kMessageBoxResultOk;
  }
  std::atomic<int> boxes{0};

 private:
  platform::MessageBoxService* previous_;
};

TEST(CaptureLockOrderRace, SavingAllWhileAPageEventRestartsTheCaptureCannotDeadlock) {
  hook_script::Reset();
  struct ResetAtEnd {
    ~ResetAtEnd() { hook_script::Reset(); }
  } reset_at_end;
  testing_support::TestHome home;
  // The month folder is taken by a file: every save fails with a box.
  const std::filesystem::path data = home.root() / "data";
  std::filesystem::create_directories(data);
  testing_support::WriteFileBytes(data / SettingsStore::FormatLocalTime("%Y%m"), "not a folder");

  DataControlCenter hub;
  HttpDetoursAttach();
  SetHttpHook(&hub);
  HttpHook_Init();
  hub.SetStrategy(std::make_unique<PlayBrowserDeal>());
  for (int i = 0; i < kItems; ++i) hub.NewDataItem()->SetDataItemTitle("http://item" + std::to_string(i) + "/");
  PageEventsDuringTheBox boxes;

  std::latch start(kDeliveringThreads + 1);
  std::atomic<bool> window_done{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < kDeliveringThreads; ++t) {
    threads.emplace_back([&, t] {
      start.arrive_and_wait();
      for (int n = 0; !window_done; ++n) {
        Delivery element(n % 30 + 100 * t, "http://t" + std::to_string(t) + "/", "200");
        hook_script::Deliver(element.record);
      }
    });
  }
  start.arrive_and_wait();
  for (int round = 0; round < kSaveRounds; ++round) EXPECT_TRUE(SaveAllData(hub, data));
  window_done = true;
  for (std::thread& thread : threads) thread.join();
  HttpDetoursDetach();

  EXPECT_EQ(boxes.boxes.load(), kItems * kSaveRounds);
  std::lock_guard guard(hub.lock());
  for (const auto& item : hub.items()) EXPECT_TRUE(item->data_file_path.empty());
}

}  // namespace
}  // namespace capture
