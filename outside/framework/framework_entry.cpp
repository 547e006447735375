/*
 * Runs the client in a fixed order taken from the configuration: log records, the deliberate
 * crash, the windows, then the result. The records come first, so they are written even when the
 * run ends in the crash. The windows are served by a GLib main loop, and RunFramework returns only
 * after the main window has ended it. InitConfig must have stored the settings before, or the run
 * does nothing but return 0.
 */
#include "outside/framework/framework_entry.h"

#include <glib.h>

#include <cstdint>
#include <cstdio>
#include <sstream>

#include "outside/common/kestrin_log.h"
#include "outside/common/standin_journal.h"
#include "outside/core/core_boot.h"
#include "platform/text.h"
#include "platform/window_directory.h"

namespace {

constexpr uint32_t kComeToFrontLogin = 0x500;
constexpr uint32_t kComeToFrontMain = 0x501;
constexpr const char* kClientTitle = "衡岚";

using tavimo::core::config::ConfigValue;
using tavimo::core::config::ConfigValues;

void WriteSteeredRecords() {
  for (const std::string& value : ConfigValues("framework.log")) {
    std::istringstream fields(value);
    std::string channel;
    int severity = 0;
    // "net 2 page opened" gives channel "net", severity 2 and message "page opened". If the
    // severity is no number, reading stops there: severity 0 and an empty message.
    fields >> channel >> severity >> std::ws;
    std::string message;
    std::getline(fields, message);
    auto level = static_cast<kestrin::util::log::SeverityLevel>(severity);
    if (channel == "-")
      kestrin::util::log::WriteWithoutChannel(level, message);
    else
      kestrin::util::log::Write(level, channel, message);
  }
}

extern "C" __attribute__((noinline, no_sanitize("address", "undefined"))) void CrashTheClientOnPurpose() {
  // Volatile keeps the compiler from dropping the write, and the sanitizers are off so that the
  // fault itself ends the process. Address 16 lies in the lowest page, which Linux normally leaves
  // unmapped.
  volatile uintptr_t address = 16;
  *reinterpret_cast<volatile int*>(address) = 1;
}

// One of the client's top-level windows; the main window ends the run.
class ClientWindow : public platform::MessageTarget {
 public:
  ClientWindow(const char* class_name, GMainLoop* loop) : class_name_(class_name), loop_(loop) {
    handle_ = platform::RegisterWindow(this, class_name, kClientTitle, true);
  }
  ~ClientWindow() override { platform::UnregisterWindow(handle_); }

  intptr_t OnWindowMessage(uint32_t message, uintptr_t, intptr_t) override {
    if (message != kComeToFrontLogin && message != kComeToFrontMain) return 0;
    char line[96];
    std::snprintf(line, sizeof(line), "message 0x%x to %s", message, class_name_);
    kestrin::standin::Journal(line);
    if (message == kComeToFrontMain) g_main_loop_quit(loop_);
    return 0;
  }

 private:
  const char* class_name_;
  GMainLoop* loop_;
  platform::WindowHandle handle_ = 0;
};

void RunClientWindows() {
  GMainLoop* loop = g_main_loop_new(nullptr, false);
  {
    // The inner scope destroys both windows, and so unregisters them, before the loop they point
    // to is released.
    ClientWindow login("TavimoLoginWnd", loop);
    ClientWindow main_window("TavimoMainWnd", loop);
    platform::AllowMessageFromOtherProcesses(kComeToFrontLogin);
    platform::AllowMessageFromOtherProcesses(kComeToFrontMain);
    if (platform::StartWindowDirectory()) {
      // Written only once the directory has started, so a test can wait for this line before it
      // posts messages.
      kestrin::standin::Journal("windows ready");
      g_main_loop_run(loop);
    }
    platform::StopWindowDirectory();
  }
  g_main_loop_unref(loop);
}

}  // namespace

extern "C" int RunFramework() {
  kestrin::standin::Journal("RunFramework");
  WriteSteeredRecords();
  if (ConfigValue("framework.crash") == "segv") CrashTheClientOnPurpose();
  if (ConfigValue("framework.windows") == "true") RunClientWindows();
  return platform::ParseIntLikeAtoi(ConfigValue("framework.result", "0"));
}
