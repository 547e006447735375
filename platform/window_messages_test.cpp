#include "platform/window_messages.h"

#include <fcntl.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <optional>
#include <set>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/folders.h"
#include "platform/window_directory.h"
#include "testing/main_loop_wait.h"
#include "testing/second_user.h"
#include "testing/test_home.h"

extern char** environ;

namespace platform {
namespace {

class RecordingWindow : public MessageTarget {
 public:
  intptr_t OnWindowMessage(uint32_t message, uintptr_t wparam, intptr_t lparam) override {
    received.push_back(message);
    if (message == unregister_on) UnregisterWindow(handle);
    return static_cast<intptr_t>(wparam) + lparam;
  }
  WindowHandle handle = 0;
  uint32_t unregister_on = 0;
  std::vector<uint32_t> received;
};

// Runs the window thread's loop until done() holds.
template <typename Done>
void RunUntil(Done done) {
  while (!done())
    if (!g_main_context_iteration(nullptr, FALSE)) std::this_thread::yield();
}

void WaitUntilQueued() {
  while (!g_main_context_pending(nullptr)) std::this_thread::yield();
}

TEST(WindowMessages, PostsArriveInOrderOnTheWindowThread) {
  RecordingWindow window;
  window.handle = RegisterWindow(&window);
  std::thread poster([&] {
    for (uint32_t message = 1; message <= 5; ++message) EXPECT_TRUE(PostMessage(window.handle, message));
  });
  poster.join();
  EXPECT_TRUE(window.received.empty());  // nothing before the loop runs
  RunUntil([&] { return window.received.size() == 5; });
  EXPECT_EQ(window.received, (std::vector<uint32_t>{1, 2, 3, 4, 5}));
  UnregisterWindow(window.handle);
}

TEST(WindowMessages, SendWaitsForTheResult) {
  RecordingWindow window;
  window.handle = RegisterWindow(&window);
  EXPECT_EQ(SendMessage(window.handle, 9, 2, 3), 5);  // same thread: called at once
  std::atomic<bool> answered = false;
  std::optional<intptr_t> result;
  std::thread sender([&] {
    result = SendMessage(window.handle, 7, 30, 12);
    answered = true;
  });
  RunUntil([&] { return answered.load(); });
  sender.join();
  EXPECT_EQ(result, 42);
  UnregisterWindow(window.handle);
}

TEST(WindowMessages, SendToAWindowThatIsGoneFailsAtOnce) {
  RecordingWindow window;
  window.handle = RegisterWindow(&window);
  std::optional<intptr_t> result = 1;
  std::thread sender([&] { result = SendMessage(window.handle, 7, 1, 1); });
  WaitUntilQueued();
  UnregisterWindow(window.handle);  // while the send waits in the queue
  sender.join();
  EXPECT_EQ(result, std::nullopt);
  std::thread late([&] { result = SendMessage(window.handle, 7, 1, 1); });
  late.join();
  EXPECT_EQ(result, std::nullopt);
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  EXPECT_TRUE(window.received.empty());
  EXPECT_FALSE(PostMessage(window.handle, 1));
}

// The result goes to the function once the handler has returned; a window
// that goes first fails its queued sends, and nothing comes after that.
TEST(WindowMessages, SendMessageCallbackHandsTheResultOnWithoutWaiting) {
  RecordingWindow window;
  window.handle = RegisterWindow(&window);
  std::vector<std::optional<intptr_t>> results;
  auto record = [&](std::optional<intptr_t> result) { results.push_back(result); };
  std::thread sender([&] { EXPECT_TRUE(SendMessageCallback(window.handle, 7, 30, 12, record)); });
  sender.join();
  EXPECT_TRUE(results.empty());
  RunUntil([&] { return !results.empty(); });
  EXPECT_EQ(results, (std::vector<std::optional<intptr_t>>{42}));
  EXPECT_EQ(window.received, (std::vector<uint32_t>{7}));

  EXPECT_TRUE(SendMessageCallback(window.handle, 8, 0, 0, record));
  UnregisterWindow(window.handle);
  EXPECT_EQ(results, (std::vector<std::optional<intptr_t>>{42, std::nullopt}));
  EXPECT_FALSE(SendMessageCallback(window.handle, 9, 0, 0, record));
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  EXPECT_EQ(results.size(), 2u);
  EXPECT_EQ(window.received, (std::vector<uint32_t>{7}));
}

TEST(WindowMessages, AWindowMayGoInsideItsOwnHandler) {
  RecordingWindow window;
  window.handle = RegisterWindow(&window);
  window.unregister_on = 1;
  PostMessage(window.handle, 1);
  PostMessage(window.handle, 2);
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  EXPECT_EQ(window.received, (std::vector<uint32_t>{1}));
  EXPECT_FALSE(IsWindow(window.handle));
}

class TimerWindow : public MessageTarget {
 public:
  intptr_t OnWindowMessage(uint32_t message, uintptr_t wparam, intptr_t) override {
    if (message != WM_TIMER) return 0;
    ticks.push_back(wparam);
    if (wparam == kill_on_tick) KillTimer(handle, wparam);
    return 0;
  }
  WindowHandle handle = 0;
  uintptr_t kill_on_tick = 0;
  std::vector<uintptr_t> ticks;
};

TEST(WindowTimers, TickUntilKilledWithTheirIds) {
  TimerWindow window;
  window.handle = RegisterWindow(&window);
  ASSERT_TRUE(SetTimer(window.handle, 1, 10));
  ASSERT_TRUE(SetTimer(window.handle, 2, 100000));
  ASSERT_TRUE(SetTimer(window.handle, 2, 10));  // same id: replaced, not doubled
  RunUntil([&] { return std::count(window.ticks.begin(), window.ticks.end(), 2u) >= 3; });
  EXPECT_GE(std::count(window.ticks.begin(), window.ticks.end(), 1u), 1);
  EXPECT_TRUE(KillTimer(window.handle, 1));
  EXPECT_FALSE(KillTimer(window.handle, 1));
  window.ticks.clear();
  RunUntil([&] { return window.ticks.size() >= 3; });
  EXPECT_EQ(std::count(window.ticks.begin(), window.ticks.end(), 1u), 0);

  window.kill_on_tick = 2;  // a handler that kills its own timer
  window.ticks.clear();
  RunUntil([&] { return !window.ticks.empty(); });
  EXPECT_FALSE(KillTimer(window.handle, 2));
  UnregisterWindow(window.handle);
  EXPECT_FALSE(SetTimer(window.handle, 3, 10));
}

TEST(WindowTimers, GoWithTheirWindow) {
  TimerWindow window;
  window.handle = RegisterWindow(&window);
  ASSERT_TRUE(SetTimer(window.handle, 5, 10));
  UnregisterWindow(window.handle);
  EXPECT_FALSE(KillTimer(window.handle, 5));
  EXPECT_FALSE(g_main_context_pending(nullptr));
}

TEST(WindowMessages, HandlesAreUniqueAndPositive) {
  std::set<WindowHandle> seen;
  for (int i = 0; i < 200; ++i) {
    WindowHandle handle = AllocateWindowHandle();
    EXPECT_GT(handle, 0u);
    EXPECT_LE(handle, 0x7fffffffu);
    EXPECT_TRUE(seen.insert(handle).second);
  }
}

// ---- across processes

class PeerProcess {
 public:
  // With second_user set, the peer runs as the second user (see
  // testing/second_user.h), from a copy of the program in that user's
  // runtime folder, which it also takes as its own.
  struct SecondUser {
    std::filesystem::path runtime;
  };

  // settings: "NAME=value" entries for the peer's environment (see window_peer.cpp).
  explicit PeerProcess(const char* title, std::vector<std::string> settings = {},
                       std::optional<SecondUser> second_user = {}) {
    int out[2];
    int in[2];
    EXPECT_EQ(pipe2(out, O_CLOEXEC), 0);
    EXPECT_EQ(pipe2(in, O_CLOEXEC), 0);
    std::string program = (ProgramFolder() / "window_peer").string();
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
      if (!second_user || std::string_view(*entry).rfind("XDG_RUNTIME_DIR=", 0) != 0)
        environment.emplace_back(*entry);
    }
    for (std::string& setting : settings) environment.push_back(std::move(setting));
    if (second_user) {
      // Our build folder may be closed to other users.
      auto copy = second_user->runtime / "window_peer";
      std::filesystem::copy_file(program, copy, std::filesystem::copy_options::overwrite_existing);
      chmod(copy.c_str(), 0755);
      program = copy.string();
      environment.emplace_back("XDG_RUNTIME_DIR=" + second_user->runtime.string());
    }
    std::vector<char*> env;
    for (auto& entry : environment) env.push_back(entry.data());
    env.push_back(nullptr);
    char* argv[] = {program.data(), const_cast<char*>(title), nullptr};
    if (second_user) {
      pid_ = fork();
      if (pid_ == 0) {
        if (dup2(out[1], STDOUT_FILENO) >= 0 && dup2(in[0], STDIN_FILENO) >= 0 &&
            testing_support::BecomeSecondUser())
          execve(program.c_str(), argv, env.data());
        _exit(127);
      }
      EXPECT_GT(pid_, 0);
    } else {
      posix_spawn_file_actions_t actions;
      posix_spawn_file_actions_init(&actions);
      posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
      posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
      EXPECT_EQ(posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, env.data()), 0);
      posix_spawn_file_actions_destroy(&actions);
    }
    close(out[1]);
    close(in[0]);
    input_ = in[1];
    output_ = fdopen(out[0], "r");
    EXPECT_EQ(ReadLine(), "ready");
  }

  ~PeerProcess() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    if (output_) fclose(output_);
    if (input_ >= 0) close(input_);
  }

  // Lets a window thread held by a copy of kind 2 go on.
  void Release() { EXPECT_EQ(write(input_, "go\n", 3), 3); }

  std::string ReadLine() {
    char line[256] = {};
    if (!fgets(line, sizeof line, output_)) return {};
    std::string text = line;
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
  }

  pid_t pid() const { return pid_; }

  int WaitForExit() {
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = 0;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t pid_ = 0;
  FILE* output_ = nullptr;
  int input_ = -1;
};

TEST(WindowDirectory, AnotherProcessIsFoundAndAnswers) {
  PeerProcess peer("衡岚 Md5工具");
  WindowHandle window = FindWindow("PeerClass", "衡岚 Md5工具");
  ASSERT_NE(window, 0u);
  EXPECT_EQ(FindWindow("", "衡岚 Md5工具"), window);
  EXPECT_EQ(FindWindow("OtherClass", "衡岚 Md5工具"), 0u);
  EXPECT_EQ(FindWindow("", "no such title"), 0u);
  EXPECT_TRUE(IsAnyWindow(window));

  EXPECT_EQ(SendMessageToWindow(window, 1180), 1);
  EXPECT_TRUE(BringWindowToFront(window));
  EXPECT_EQ(SendMessageToWindow(window, 2035), 1);

  const std::string path = "/home/u/脚本.ksx";
  EXPECT_EQ(SendCopyData(window, 0, 0, path), static_cast<intptr_t>(path.size()));
  EXPECT_EQ(peer.ReadLine(), "data:" + path);

  // Messages the peer did not allow from other processes are refused.
  EXPECT_FALSE(PostMessageToWindow(window, 1179));
  EXPECT_EQ(SendMessageToWindow(window, 1179), std::nullopt);

  EXPECT_TRUE(PostMessageToWindow(window, 2034));
  EXPECT_EQ(peer.WaitForExit(), 0);
  EXPECT_FALSE(IsAnyWindow(window));
}

// The window thread of the receiving program is busy a while, as a program
// loading a page is: a copy sent to it still arrives and is answered.
TEST(WindowDirectory, ACopyToAProgramBusyForAWhileIsStillTakenAndAnswered) {
  PeerProcess peer("Busy window");
  WindowHandle window = FindWindow("PeerClass", "Busy window");
  ASSERT_NE(window, 0u);
  EXPECT_EQ(SendCopyData(window, 0, /*data_kind=*/1, "/tmp/late.ksx"), 13);
  EXPECT_EQ(peer.ReadLine(), "data:/tmp/late.ksx");
}

TEST(WindowDirectory, PeersOfAnotherUserAreRefused) {
  {
    PeerProcess refusing("Refusing", {"PEER_REFUSES_ALL=1"});
    EXPECT_EQ(FindWindow("PeerClass", "Refusing"), 0u);
  }
  PeerProcess peer("Accepting");
  SetPeerCheckForTesting([](uid_t) { return false; });  // as if the peer ran as someone else
  EXPECT_EQ(FindWindow("PeerClass", "Accepting"), 0u);
  SetPeerCheckForTesting(nullptr);
  EXPECT_NE(FindWindow("PeerClass", "Accepting"), 0u);
}

// As a real second user whose window directory meets ours (both runtime
// folders lead to one shared folder of sockets, which anyone may connect
// to): neither side serves the other, even when the other user's process
// skips its own check of who it talks to.
TEST(WindowDirectory, AnotherUsersPeersAndMessagesAreRefused) {
  if (auto why = testing_support::WhyNoSecondUser(); !why.empty()) GTEST_SKIP() << why;
  testing_support::TestHome home;
  testing_support::SharedFolder shared;
  const auto sockets = shared.path() / "windows";
  ASSERT_TRUE(std::filesystem::create_directory(sockets));
  chmod(sockets.c_str(), 01777);
  std::filesystem::create_directory_symlink(sockets, RuntimeFolder() / "windows");
  const auto their_runtime = shared.path() / "runtime";
  ASSERT_TRUE(std::filesystem::create_directory(their_runtime));
  std::filesystem::create_directory_symlink(sockets, their_runtime / "windows");

  const mode_t old_mask = umask(0);
  PeerProcess ours("Ours");
  umask(old_mask);
  const WindowHandle window = FindWindow("PeerClass", "Ours");
  ASSERT_NE(window, 0u);  // the shared folder works for the same user
  ASSERT_EQ(chown(their_runtime.c_str(), testing_support::kSecondUserId, testing_support::kSecondGroupId), 0);
  chmod(their_runtime.c_str(), 0700);
  EXPECT_TRUE(testing_support::RunAsSecondUser([&] {
    setenv("XDG_RUNTIME_DIR", their_runtime.c_str(), 1);
    SetPeerCheckForTesting([](uid_t) { return true; });
    return FindWindow("PeerClass", "Ours") == 0 && !BringWindowToFront(window) &&
           !PostMessageToWindow(window, 2034) && !SendMessageToWindow(window, 1180).has_value();
  }));
  EXPECT_EQ(SendMessageToWindow(window, 2035), 0);  // never brought to the front, still running

  // Their window handles count on their own: one of theirs may carry the
  // number of ours, so their peer comes only now.
  umask(0);
  PeerProcess theirs("Theirs", {}, PeerProcess::SecondUser{their_runtime});
  umask(old_mask);
  EXPECT_EQ(FindWindow("PeerClass", "Theirs"), 0u);
  EXPECT_EQ(SendMessageToWindow(window, 2035), 0);
}

// A socket in the window directory under a process's name.
int DirectorySocket(pid_t named_after, bool listening) {
  auto path = RuntimeFolder() / "windows" / (std::to_string(named_after) + ".sock");
  std::filesystem::create_directories(path.parent_path());
  std::filesystem::remove(path);
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  if (listening) {
    EXPECT_EQ(listen(fd, 4), 0);
  }
  return fd;
}

// The window thread of the receiving program is held inside a sent message
// (as Ferrolux is while its update question is on the screen): the program
// is still found, raised and sent further messages, each answered in turn.
TEST(WindowDirectory, AProgramHeldInASentMessageIsStillFoundAndQueuesTheRest) {
  PeerProcess peer("Held window");
  const WindowHandle window = FindWindow("PeerClass", "Held window");
  ASSERT_NE(window, 0u);
  std::optional<intptr_t> copied;
  std::thread copier([&] { copied = SendCopyData(window, 0, /*data_kind=*/2, "/tmp/held.ksx"); });
  ASSERT_EQ(peer.ReadLine(), "busy");

  EXPECT_EQ(FindWindow("PeerClass", "Held window"), window);
  EXPECT_TRUE(IsAnyWindow(window));
  EXPECT_TRUE(BringWindowToFront(window));
  std::optional<intptr_t> asked;
  std::thread asker([&] { asked = SendMessageToWindow(window, 1180); });

  peer.Release();
  copier.join();
  asker.join();
  EXPECT_EQ(copied, 13);
  EXPECT_EQ(peer.ReadLine(), "data:/tmp/held.ksx");
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(SendMessageToWindow(window, 2035), 1);  // raised once, after the copy
}

// A connection to a peer's socket; -1 while the peer's queue of new
// connections is full.
int ConnectWithoutAsking(const std::filesystem::path& socket_path) {
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, socket_path.c_str(), sizeof address.sun_path - 1);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// Sixty clients connect and send half a request, more than the peer reads
// at once, and keep their connections open (the peer is told to wait for
// them as long as the test runs): each gets its connection, and lookups are
// answered all the same.
TEST(WindowDirectory, ClientsSlowToAskHoldUpNobody) {
  PeerProcess peer("Slowly asked", {"PEER_REQUEST_DEADLINE_MS=600000"});
  const auto peer_socket = RuntimeFolder() / "windows" / (std::to_string(peer.pid()) + ".sock");
  std::vector<int> slow;
  const bool all_connected = testing_support::RunMainLoopUntil(
      [&] {
        if (int fd = ConnectWithoutAsking(peer_socket); fd >= 0) {
          EXPECT_EQ(send(fd, "\x10\x00", 2, MSG_NOSIGNAL), 2);
          slow.push_back(fd);
        }
        return slow.size() == 60;
      },
      std::chrono::seconds(30));
  EXPECT_TRUE(all_connected) << slow.size() << " connected";
  for (int lookup = 0; lookup < 8; ++lookup) EXPECT_NE(FindWindow("PeerClass", "Slowly asked"), 0u) << lookup;
  for (int fd : slow) close(fd);
}

// A process that takes connections and never answers them costs a lookup a
// bounded wait: the live peer is still found, and a miss still ends.
TEST(WindowDirectory, APeerThatNeverAnswersHoldsUpALookupOnlyForAWhile) {
  PeerProcess peer("Busy peer");
  int hung = DirectorySocket(getppid(), /*listening=*/true);
  EXPECT_NE(FindWindow("PeerClass", "Busy peer"), 0u);
  EXPECT_EQ(FindWindow("PeerClass", "nobody has this"), 0u);
  close(hung);
}

TEST(WindowDirectory, ACopyOnlyTravelsAsACopyAndALiveSocketIsNeverRemoved) {
  PeerProcess peer("Copy peer");
  WindowHandle window = FindWindow("PeerClass", "Copy peer");
  ASSERT_NE(window, 0u);
  // A plain message numbered as a copy would hand the peer our number as a pointer.
  EXPECT_FALSE(PostMessageToWindow(window, WM_COPYDATA, 0, 0x1234));
  EXPECT_EQ(SendMessageToWindow(window, WM_COPYDATA, 0, 0x1234), std::nullopt);
  EXPECT_EQ(SendCopyData(window, 0, 0, "still here"), 10);
  EXPECT_EQ(peer.ReadLine(), "data:still here");

  // A process between bind and listen refuses connections; its socket stays.
  int starting = DirectorySocket(getppid(), /*listening=*/false);
  EXPECT_EQ(FindWindow("PeerClass", "nobody has this"), 0u);
  EXPECT_TRUE(std::filesystem::exists(RuntimeFolder() / "windows" / (std::to_string(getppid()) + ".sock")));
  close(starting);
}

}  // namespace
}  // namespace platform
