// A second process for the window directory tests: owns one top-level
// window ("PeerClass", title from argv[1]), accepts messages 1180, 2034,
// 2035 and WM_COPYDATA from other processes, prints "ready" and runs until
// it receives 2034.
//   1180      -> 1 (an answer to a question)
//   2035      -> how many times the window was brought to the front
//   WM_COPYDATA -> the byte count; the bytes are printed as "data:<bytes>";
//                  a copy of kind 1 is taken after the window thread was
//                  busy for 3 s; one of kind 2 prints "busy" and holds the
//                  window thread until a line comes on standard input
// With PEER_REFUSES_ALL set, it serves no peer at all; PEER_REQUEST_DEADLINE_MS
// sets how long a client may take to send its request.

#include <glib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/window_directory.h"

namespace {

class PeerWindow : public platform::MessageTarget {
 public:
  explicit PeerWindow(GMainLoop* loop) : loop_(loop) {}

  intptr_t OnWindowMessage(uint32_t message, uintptr_t, intptr_t lparam) override {
    switch (message) {
      case 1180:
        return 1;
      case 2035:
        return raised_;
      case 2034:
        g_main_loop_quit(loop_);
        return 0;
      case platform::WM_COPYDATA: {
        const auto* data = reinterpret_cast<const platform::CopyDataStruct*>(lparam);
        if (data->dwData == 1) g_usleep(3 * G_USEC_PER_SEC);
        if (data->dwData == 2) HoldUntilReleased();
        std::printf("data:%.*s\n", static_cast<int>(data->cbData), static_cast<const char*>(data->lpData));
        std::fflush(stdout);
        return data->cbData;
      }
    }
    return 0;
  }

  void RestoreAndBringToFront() override { ++raised_; }

 private:
  static void HoldUntilReleased() {
    std::printf("busy\n");
    std::fflush(stdout);
    char line[16];
    if (!std::fgets(line, sizeof line, stdin)) std::exit(2);
  }

  GMainLoop* loop_;
  int raised_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  GMainLoop* loop = g_main_loop_new(nullptr, false);
  PeerWindow window(loop);
  platform::RegisterWindow(&window, "PeerClass", argc > 1 ? argv[1] : "Peer", true);
  for (uint32_t message : {1180u, 2034u, 2035u, platform::WM_COPYDATA})
    platform::AllowMessageFromOtherProcesses(message);
  if (std::getenv("PEER_REFUSES_ALL")) platform::SetPeerCheckForTesting([](uid_t) { return false; });
  if (const char* deadline = std::getenv("PEER_REQUEST_DEADLINE_MS"))
    platform::SetRequestDeadlineForTesting(std::chrono::milliseconds(std::atoll(deadline)));
  if (!platform::StartWindowDirectory()) return 1;
  std::printf("ready\n");
  std::fflush(stdout);
  g_main_loop_run(loop);
  platform::StopWindowDirectory();
  g_main_loop_unref(loop);
  return 0;
}
