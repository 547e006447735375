// A stand-in for the monitoring client Gantrix, for the launcher's tests.
// It owns top-level windows (by default one titled "Gantrix"), lets other
// processes post message 2034 to them and runs until it is ended.
//
// Steered by its environment:
//   GANTRIX_TITLES  titles of its windows, separated by "|"; empty: none
//   GANTRIX_LOG     a file it appends to: "started <pid>" at start, then
//                   "front <title>" and "message 2034 <title>" as they come

#include <glib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/window_directory.h"

namespace {

void Log(const std::string& line) {
  const char* file = std::getenv("GANTRIX_LOG");
  if (!file) return;
  if (FILE* log = std::fopen(file, "ae")) {
    std::fprintf(log, "%s\n", line.c_str());
    std::fclose(log);
  }
}

class ClientWindow : public platform::MessageTarget {
 public:
  explicit ClientWindow(std::string title) : title_(std::move(title)) {
    handle_ = platform::RegisterWindow(this, "GantrixWnd", title_, true);
  }
  intptr_t OnWindowMessage(uint32_t message, uintptr_t, intptr_t) override {
    Log("message " + std::to_string(message) + " " + title_);
    return 0;
  }
  void RestoreAndBringToFront() override { Log("front " + title_); }

 private:
  std::string title_;
  platform::WindowHandle handle_ = 0;
};

std::vector<std::string> Titles() {
  const char* setting = std::getenv("GANTRIX_TITLES");
  std::string titles = setting ? setting : "Gantrix";
  std::vector<std::string> split;
  for (size_t start = 0; start < titles.size();) {
    size_t end = titles.find('|', start);
    if (end == std::string::npos) end = titles.size();
    if (end > start) split.push_back(titles.substr(start, end - start));
    start = end + 1;
  }
  return split;
}

}  // namespace

int main() {
  GMainLoop* loop = g_main_loop_new(nullptr, false);
  std::vector<std::unique_ptr<ClientWindow>> windows;
  for (const std::string& title : Titles()) windows.push_back(std::make_unique<ClientWindow>(title));
  platform::AllowMessageFromOtherProcesses(2034);
  platform::StartWindowDirectory();
  Log("started " + std::to_string(::getpid()));
  g_main_loop_run(loop);
  return 0;
}
