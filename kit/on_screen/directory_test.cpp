/*
 * Starts the window directory for a probe window and lets a separate client program find it, ask
 * it a question and send it text. RunClient keeps the main loop turning meanwhile, because the
 * probe has to answer from this thread, and the tests compare what the client printed.
 */
#include <gtest/gtest.h>

#include <string>

#include "kit/on_screen/screen_fixture.h"
#include "platform/window_directory.h"

namespace {

using namespace DuiLib;
using kit_screen::RecordingWindow;
using kit_screen::RunUntil;

// Has to match the "1180" that RunClient passes on the command line.
constexpr UINT kQuestion = 1180;

// Runs the client program beside the main loop and returns what it printed.
std::string RunClient(const std::string& title, const std::string& payload) {
  std::string client = std::string(g_get_current_dir()) + "/kit_window_client";
  g_autofree char* self = g_file_read_link("/proc/self/exe", nullptr);
  // The client is expected beside the test program; the current directory serves when the link
  // cannot be read.
  if (self != nullptr) client = std::string(g_path_get_dirname(self)) + "/kit_window_client";
  const char* argv[] = {client.c_str(), "KitProbe", title.c_str(), "1180", payload.c_str(), nullptr};
  GPid pid = 0;
  int out = -1;
  if (!g_spawn_async_with_pipes(nullptr, const_cast<char**>(argv), nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr,
                                nullptr, &pid, nullptr, &out, nullptr, nullptr)) {
    return "not started";
  }
  bool exited = false;
  g_child_watch_add(pid, [](GPid, gint, gpointer flag) { *static_cast<bool*>(flag) = true; }, &exited);
  // The client waits for our answers, which the main loop gives.
  RunUntil([&] { return exited; });
  // Nothing reads the pipe until the client has exited, so its output must stay small enough for
  // the pipe's buffer.
  std::string printed;
  char buffer[256];
  ssize_t n;
  while ((n = read(out, buffer, sizeof buffer)) > 0) printed.append(buffer, static_cast<size_t>(n));
  close(out);
  g_spawn_close_pid(pid);
  return printed;
}

class Directory : public ::testing::Test {
 protected:
  void SetUp() override {
    window_.on_message = [this](UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) -> LRESULT {
      if (msg == kQuestion) {
        handled = true;
        // Depends on both parameters, so a lost or swapped one shows: 5 and 6 give 56, 6 and 5
        // give 65.
        return static_cast<LRESULT>(wParam * 10 + lParam);
      }
      if (msg == WM_COPYDATA) {
        handled = true;
        const auto* data = reinterpret_cast<const platform::CopyDataStruct*>(lParam);
        // Copied, because the sender's data is valid just while the message is handled.
        received_.assign(static_cast<const char*>(data->lpData), data->cbData);
        return static_cast<LRESULT>(data->dwData);
      }
      return 0;
    };
    ASSERT_NE(window_.Create(0, "Probe", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 50, 50, 300, 200), 0u);
    platform::AllowMessageFromOtherProcesses(kQuestion);
    platform::AllowMessageFromOtherProcesses(platform::WM_COPYDATA);
    ASSERT_TRUE(platform::StartWindowDirectory());
  }
  void TearDown() override {
    platform::SetPeerCheckForTesting(nullptr);
    window_.DestroyWindow();
    platform::StopWindowDirectory();
  }

  RecordingWindow window_{kit_screen::kDialogXml, "KitProbe"};
  std::string received_;
};

TEST_F(Directory, AnotherProcessFindsTheWindowByItsCurrentTitleAndTalksToIt) {
  // Minimized and renamed after the directory has started, so the lookup must follow the current
  // title and the window must come back up.
  window_.SendMessage(WM_SYSCOMMAND, SC_MINIMIZE);
  window_.SetWindowText("Probe 2");
  EXPECT_EQ(RunClient("Probe", "x"), "found:0\n");
  EXPECT_EQ(RunClient("Probe 2", "script.ksx"), "found:1\nfront:1\nreply:56\ncopy:7\n");
  EXPECT_EQ(received_, "script.ksx");
  ASSERT_TRUE(RunUntil([&] { return !window_.IsIconic(); }));
  EXPECT_TRUE(window_.IsWindowVisible());
}

TEST_F(Directory, APeerThatFailsTheUserCheckIsNotServed) {
  // Refuses every user id, even the one running the test, so the correct title finds nothing.
  platform::SetPeerCheckForTesting([](uid_t) { return false; });
  EXPECT_EQ(RunClient("Probe", "x"), "found:0\n");
  EXPECT_TRUE(received_.empty());
}

}  // namespace
