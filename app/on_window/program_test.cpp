// Ferrolux as the user starts it: a process of its own on the test's private
// X server, with its own Chromium. The single-instance lock and the window
// directory live in the test's private runtime folder, so no other test's
// copy is ever seen.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "kit/testing/private_display.h"
#include "platform/window_directory.h"
#include "testing/child_process.h"

namespace app {
namespace {

using namespace std::chrono_literals;

// Another process gives no event to wait on: its state is looked at again
// every 20 ms until it holds or the time is up.
bool PollUntil(const std::function<bool()>& done, std::chrono::milliseconds patience = 60s) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    g_usleep(20000);
  }
  return true;
}

std::vector<pid_t> ChildrenOf(pid_t parent) {
  std::vector<pid_t> children;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // pid (comm) state ppid ...: comm may hold spaces, so read after its ')'.
    std::istringstream rest(line.substr(line.rfind(')') + 1));
    char state = 0;
    pid_t ppid = 0;
    rest >> state >> ppid;
    if (ppid == parent) children.push_back(static_cast<pid_t>(std::stoi(name)));
  }
  return children;
}

bool Running(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  return line.substr(line.rfind(')') + 2, 1) != "Z";
}

platform::WindowHandle MainWindow() { return platform::FindWindow("Ferrolux", "Ferrolux"); }

// The screen point of the main window's close button, from the X server.
bool CloseButtonOnScreen(int* x, int* y) {
  gchar* out = nullptr;
  const char* argv[] = {"xdotool", "search", "--name", "^Ferrolux$", nullptr};
  if (!g_spawn_sync(nullptr, const_cast<char**>(argv), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, &out, nullptr,
                    nullptr, nullptr)) {
    return false;
  }
  std::istringstream windows(out);
  g_free(out);
  std::string id;
  while (windows >> id) {
    const char* geometry_argv[] = {"xdotool", "getwindowgeometry", "--shell", id.c_str(), nullptr};
    gchar* geometry = nullptr;
    g_spawn_sync(nullptr, const_cast<char**>(geometry_argv), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr,
                 &geometry, nullptr, nullptr, nullptr);
    int left = 0, top = 0, width = 0;
    std::istringstream lines(geometry != nullptr ? geometry : "");
    g_free(geometry);
    std::string line;
    while (std::getline(lines, line)) {
      if (line.rfind("X=", 0) == 0) left = std::stoi(line.substr(2));
      if (line.rfind("Y=", 0) == 0) top = std::stoi(line.substr(2));
      if (line.rfind("WIDTH=", 0) == 0) width = std::stoi(line.substr(6));
    }
    // The skin's window is 1280 wide; its shadow is wider.
    if (width == 1280) {
      *x = left + width - 1 - 14;
      *y = top + 1 + 14;
      return true;
    }
  }
  return false;
}

class FerroluxProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    // Crash dumps go to "./dump" of the folder the program starts in.
    folder_ = std::filesystem::path(std::getenv("HOME")) / "run";
    std::filesystem::create_directories(folder_);
    ASSERT_EQ(chdir(folder_.c_str()), 0);
  }

  // Starts the program and waits for its window; its browser is among its
  // children by then.
  std::unique_ptr<testing_support::ChildProcess> Start() {
    auto program = std::make_unique<testing_support::ChildProcess>(FERROLUX_PROGRAM, testing_support::ChildOptions{});
    EXPECT_TRUE(program->started());
    EXPECT_TRUE(PollUntil([] { return MainWindow() != 0; })) << "no main window";
    return program;
  }

  std::filesystem::path folder_;
};

TEST_F(FerroluxProgram, RunsOnceTakesOnlyItsOwnMessagesAndLeavesNothingBehindWhenClosed) {
  std::unique_ptr<testing_support::ChildProcess> first = Start();
  const platform::WindowHandle window = MainWindow();
  ASSERT_NE(window, 0u);
  const std::vector<pid_t> children = ChildrenOf(first->pid());
  ASSERT_FALSE(children.empty()) << "no browser process";

  // A second start brings the first copy forward and ends with 0.
  const testing_support::ChildExit second = testing_support::RunChild(FERROLUX_PROGRAM);
  EXPECT_EQ(second.exit_code, 0) << second.errors;
  EXPECT_EQ(MainWindow(), window);

  // Other processes of the user may ask the update question and hand over
  // a recorder's path; nothing else of theirs is taken.
  EXPECT_FALSE(platform::SendMessageToWindow(window, 2024).has_value());
  EXPECT_FALSE(platform::SendMessageToWindow(window, 0x0010).has_value());  // WM_CLOSE
  const std::u16string path = u"/no/such/script.ksx";
  EXPECT_TRUE(platform::SendCopyData(window, 0, 0,
                                     std::string(reinterpret_cast<const char*>(path.data()), path.size() * 2))
                  .has_value());

  int x = 0, y = 0;
  ASSERT_TRUE(CloseButtonOnScreen(&x, &y));
  kit_screen::Xdotool({"mousemove", std::to_string(x), std::to_string(y), "click", "1"});
  const testing_support::ChildExit closed = first->Wait();
  EXPECT_EQ(closed.exit_code, 0) << closed.errors;
  for (pid_t child : children) {
    EXPECT_TRUE(PollUntil([&] { return !Running(child); }, 30s)) << "process " << child << " still runs";
  }
}

TEST_F(FerroluxProgram, ARequestToEndClosesTheProgramAndEverythingItStarted) {
  // The session ending, Ctrl+C in its terminal, the terminal closed.
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    std::unique_ptr<testing_support::ChildProcess> program = Start();
    const std::vector<pid_t> children = ChildrenOf(program->pid());
    ASSERT_FALSE(children.empty()) << "no browser process";
    ASSERT_EQ(kill(program->pid(), signal), 0);
    const testing_support::ChildExit ended = program->Wait();
    EXPECT_EQ(ended.signal, 0);
    EXPECT_EQ(ended.exit_code, 0) << ended.errors;
    EXPECT_TRUE(PollUntil([] { return MainWindow() == 0; }, 30s));
    for (pid_t child : children) {
      EXPECT_TRUE(PollUntil([&] { return !Running(child); }, 30s)) << "process " << child << " still runs";
    }
  }
}

TEST_F(FerroluxProgram, ACrashWritesADumpAndTakesTheBrowserWithIt) {
  std::unique_ptr<testing_support::ChildProcess> program = Start();
  const std::vector<pid_t> children = ChildrenOf(program->pid());
  ASSERT_EQ(kill(program->pid(), SIGSEGV), 0);
  const testing_support::ChildExit crashed = program->Wait();
  EXPECT_EQ(crashed.signal, SIGSEGV);
  ASSERT_TRUE(std::filesystem::is_directory(folder_ / "dump"));
  EXPECT_FALSE(std::filesystem::is_empty(folder_ / "dump"));
  for (pid_t child : children) {
    EXPECT_TRUE(PollUntil([&] { return !Running(child); }, 30s)) << "process " << child << " still runs";
  }
}

}  // namespace
}  // namespace app
