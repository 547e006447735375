#include "browser/testing/browser_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace browser_testing {
namespace {

// A flag another thread sets brings no event to the main loop: waiting for
// it must not sleep until the time-out, which a loaded machine would also
// reach when the flag comes late, turning a slow run into a failed one.
TEST(RunMainLoopUntilTest, SeesAChangeThatComesWithNoEventOfTheLoop) {
  std::atomic<int> asked{0};
  std::atomic<bool> set{false};
  std::thread setter([&] {
    while (asked.load() == 0) std::this_thread::yield();
    set = true;
  });
  const auto started = std::chrono::steady_clock::now();
  EXPECT_TRUE(RunMainLoopUntil([&] {
    ++asked;
    return set.load();
  }));
  EXPECT_LT(std::chrono::steady_clock::now() - started, kPatience / 2);
  setter.join();
}

}  // namespace
}  // namespace browser_testing
