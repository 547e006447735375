/*
 * Drives the watchdog mostly by calling its timer entry directly, and once through its real
 * thread. The client is a real process whose starts are counted in a log, while the update is
 * replaced by small procedures that do nothing, count, wait for a stop or ignore it. Objects that
 * those procedures use must live as long as a run may: locals suffice where Stop sees the run end,
 * shared pointers are used where it gives up.
 */
#include "launcher/watchdog.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <condition_variable>
#include <vector>

#include "launcher/testing/launcher_fixture.h"
#include "launcher/testing/scoped_environment.h"
#include "platform/processes.h"
#include "testing/test_home.h"

namespace launcher {
namespace {

using launcher_testing::ScopedEnvironment;
using launcher_testing::WaitForLine;

// A client folder holding the client's stand-in, which logs its starts.
class WatchdogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = home_.root() / "client";
    std::filesystem::create_directories(folder_);
    std::filesystem::copy_file(GANTRIX_STANDIN, folder_ / kClientImageName);
  }
  void TearDown() override {
    platform::EndProcessesByImageName(kClientImageName, folder_);
    while (::waitpid(-1, nullptr, WNOHANG) > 0) {
    }
  }

  // The clients running from this test's folder.
  size_t ClientsRunning() {
    size_t count = 0;
    // The lookup may yield no list at all, which counts as no clients.
    for (pid_t pid : platform::FindProcessesByImageName(kClientImageName).value_or(std::vector<pid_t>{})) {
      std::error_code error;
      // The link in /proc gives the real location of the executable, so clients of other tests are
      // left out. For a process that has just ended the path is empty and adds 0.
      count += std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", error).parent_path() == folder_;
    }
    return count;
  }

  // log_ and log_setting_ are built from the members above them, so this order must stay.
  testing_support::TestHome home_;
  std::filesystem::path folder_;
  std::filesystem::path log_ = home_.root() / "client.log";
  ScopedEnvironment log_setting_{"GANTRIX_LOG", log_.string()};
  LauncherSettings settings_;
};

TEST_F(WatchdogTest, TheClientIsRestartedOnlyWhenItsWindowIsMissing) {
  // Start is not called in this test, so the checks happen only where the test asks for them, on
  // its own thread.
  Watchdog watchdog(settings_, folder_, "Wakestone", {}, [](const UpdateContext&) {});
  watchdog.EnsureClientRuns();
  ASSERT_EQ(WaitForLine(log_, "started"), 1);
  // The window is there, so this check must leave the client as it is.
  watchdog.OnWatchdogTimer(Watchdog::kClientTimer);
  EXPECT_EQ(ClientsRunning(), 1u);

  // A client that runs without its window is ended and started again.
  platform::EndProcessesByImageName(kClientImageName, folder_);
  // Clients started from here on show no window, so each further check ends the one that runs and
  // starts another: the log reaches 2, then 3, with one process left.
  ScopedEnvironment no_window("GANTRIX_TITLES", "");
  watchdog.OnWatchdogTimer(Watchdog::kClientTimer);
  ASSERT_EQ(WaitForLine(log_, "started", 2), 2);
  watchdog.OnWatchdogTimer(Watchdog::kClientTimer);
  EXPECT_EQ(WaitForLine(log_, "started", 3), 3);
  EXPECT_EQ(ClientsRunning(), 1u);
}

TEST_F(WatchdogTest, ANewUpdateRunCutsOffTheRunningOne) {
  std::mutex lock;
  std::condition_variable changed;
  std::vector<std::string> events;
  // Called from the update threads while the test waits, hence the lock around the list.
  auto record = [&](const std::string& event) {
    std::lock_guard<std::mutex> hold(lock);
    events.push_back(event);
    changed.notify_all();
  };
  // A plain int is enough: the second run starts only after the first has ended within the stop
  // wait.
  int runs = 0;
  Watchdog watchdog(settings_, folder_, "Wakestone", {}, [&](const UpdateContext& context) {
    std::string run = std::to_string(++runs);
    record("start " + run);
    std::mutex idle;
    std::unique_lock<std::mutex> hold(idle);
    // The predicate stays false, so only a stop request ends this wait.
    std::condition_variable_any().wait(hold, context.stop, [] { return false; });
    record("cut off " + run);
  });
  auto wait_for = [&](size_t count) {
    std::unique_lock<std::mutex> hold(lock);
    return changed.wait_for(hold, std::chrono::seconds(30), [&] { return events.size() >= count; });
  };

  watchdog.OnWatchdogTimer(Watchdog::kUpdateTimer);
  // The first run must be under way before the second timer call, or there would be nothing to cut
  // off.
  ASSERT_TRUE(wait_for(1));
  watchdog.OnWatchdogTimer(Watchdog::kUpdateTimer);
  // Three events are "start 1", "cut off 1" and "start 2"; the fourth comes from Stop.
  ASSERT_TRUE(wait_for(3));
  watchdog.OnWatchdogTimer(7);  // not a timer of the watchdog
  watchdog.Stop();
  EXPECT_EQ(events, (std::vector<std::string>{"start 1", "cut off 1", "start 2", "cut off 2"}));
}

// A run steered by the test: it ignores stop requests until released, and
// can say it is installing.
struct StubbornRun {
  std::mutex lock;
  std::condition_variable changed;
  bool started = false;
  bool released = false;
  bool install = false;
  bool finished = false;

  void operator()(const UpdateContext& context) {
    std::unique_lock<std::mutex> hold(lock);
    // Set before started, so that once WaitStarted returns the watchdog already sees the install.
    if (install) context.installing->store(true);
    started = true;
    changed.notify_all();
    // Waits for the test's release alone and does not look at context.stop; that is what makes the
    // run stubborn.
    changed.wait(hold, [this] { return released; });
    if (install) context.installing->store(false);
    finished = true;
  }
  void WaitStarted() {
    std::unique_lock<std::mutex> hold(lock);
    changed.wait(hold, [this] { return started; });
  }
  void Release() {
    std::lock_guard<std::mutex> hold(lock);
    released = true;
    changed.notify_all();
  }
};

TEST_F(WatchdogTest, StoppingIsBoundedAndAnInstallIsLetFinishWithTheClientLeftAlone) {
  WatchdogTimes times;
  // Short, so that giving up takes 200 milliseconds; install_wait keeps its two minutes.
  times.stop_wait = std::chrono::milliseconds(200);
  // Shared with the procedure, because the detached run still uses it after the watchdog of the
  // block is gone.
  auto hung = std::make_shared<StubbornRun>();
  {
    Watchdog watchdog(settings_, folder_, "Wakestone", times, [hung](const UpdateContext& c) { (*hung)(c); });
    watchdog.RestartUpdateThread();
    hung->WaitStarted();
    watchdog.Stop();
    // Stop gave up on the run: it returned while the run still held on.
    std::lock_guard<std::mutex> hold(hung->lock);
    EXPECT_FALSE(hung->finished);
  }
  // Lets the abandoned thread come to its end.
  hung->Release();

  auto installing = std::make_shared<StubbornRun>();
  installing->install = true;
  Watchdog watchdog(settings_, folder_, "Wakestone", times, [installing](const UpdateContext& c) { (*installing)(c); });
  watchdog.RestartUpdateThread();
  installing->WaitStarted();
  EXPECT_TRUE(watchdog.UpdateInstalling());
  // No client runs and no window exists, so only the running install keeps this call from starting
  // one.
  watchdog.EnsureClientRuns();
  EXPECT_EQ(ClientsRunning(), 0u);
  std::thread release([installing] {
    // Three times the stop wait: the first wait runs out at 200 milliseconds, and Stop can see the
    // run finish only by going on into the install wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    installing->Release();
  });
  watchdog.Stop();
  release.join();
  std::lock_guard<std::mutex> hold(installing->lock);
  EXPECT_TRUE(installing->finished);
}

TEST_F(WatchdogTest, StartingMakesTheFoldersRunsAnUpdateAndKeepsTheClientRunning) {
  // Makes sure the folder is missing, so that finding it at the end proves that the start made it.
  std::filesystem::remove_all(folder_ / "update");
  // Raised on the update's thread and read here.
  std::atomic<int> updates = 0;
  WatchdogTimes times;
  // Long enough for a starting client to show its window first.
  times.client_check_every = std::chrono::milliseconds(500);
  Watchdog watchdog(settings_, folder_, "Wakestone", times, [&](const UpdateContext&) { ++updates; });
  watchdog.Start();
  ASSERT_EQ(WaitForLine(log_, "started"), 1);
  // The first start came from the watchdog's beginning; the second can only come from a timed
  // check that finds the window gone.
  platform::EndProcessesByImageName(kClientImageName, folder_);
  EXPECT_EQ(WaitForLine(log_, "started", 2), 2);
  watchdog.Stop();
  EXPECT_TRUE(std::filesystem::is_directory(folder_ / "update"));
  // The next update would be due after ninety minutes, so only the run made at the start is
  // counted.
  EXPECT_EQ(updates, 1);
}

}  // namespace
}  // namespace launcher
