/*
 * Checks order, thread and shutdown of the queue by running the real main loop in the test's own
 * thread until a condition holds.
 */
#include "browser/main_loop_queue.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "browser/testing/browser_fixture.h"

namespace browser {
namespace {

TEST(MainLoopQueueTest, RunsPostsFromOtherThreadsOnTheMainLoopInOrder) {
  MainLoopQueue queue;
  std::vector<int> seen;
  std::vector<std::thread::id> threads;
  std::thread poster([&] {
    for (int i = 0; i < 100; ++i) {
      queue.Post([&, i] {
        seen.push_back(i);
        threads.push_back(std::this_thread::get_id());
      });
    }
  });
  poster.join();
  ASSERT_TRUE(browser_testing::RunMainLoopUntil([&] { return seen.size() == 100; }));
  for (int i = 0; i < 100; ++i) EXPECT_EQ(seen[i], i);
  for (auto id : threads) EXPECT_EQ(id, std::this_thread::get_id());
}

TEST(MainLoopQueueTest, ShutdownDropsWhatHasNotRun) {
  int runs = 0;
  {
    MainLoopQueue queue;
    queue.Post([&] { ++runs; });
  }
  // A closure that must not run gives nothing to wait for. The second queue's closure is posted
  // later, so once it has run, the dropped one would have had its turn.
  MainLoopQueue later;
  bool done = false;
  later.Post([&] { done = true; });
  ASSERT_TRUE(browser_testing::RunMainLoopUntil([&] { return done; }));
  EXPECT_EQ(runs, 0);
}

}  // namespace
}  // namespace browser
