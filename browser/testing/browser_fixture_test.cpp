#include "browser/testing/browser_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace browser_testing {
namespace {

// A flag another thread sets brings no event to the main loop: waiting for
// it must not sleep until the time-out, which a loaded machine would also
// reach when the flag comes late, turning a slow run into a failed one. The
// flag is set only once the wait has looked at it three times with no event
// on the loop: a wait that looked only at its start and at its time-out
// never sees it.
TEST(RunMainLoopUntilTest, SeesAChangeThatComesWithNoEventOfTheLoop) {
  std::atomic<int> asked{0};
  std::atomic<bool> set{false};
  std::thread setter([&] {
    while (asked.load() < 3) std::this_thread::yield();
    set = true;
  });
  EXPECT_TRUE(RunMainLoopUntil([&] {
    ++asked;
    return set.load();
  }));
  set = true;  // lets the setter end should the wait have given up
  asked = 3;
  setter.join();
}

}  // namespace
}  // namespace browser_testing
