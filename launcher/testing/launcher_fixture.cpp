#include "launcher/testing/launcher_fixture.h"

#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <thread>

namespace launcher_testing {

namespace {

// Generous for a loaded machine; nothing waits this long when it works.
constexpr auto kPatience = std::chrono::seconds(30);
constexpr auto kPollStep = std::chrono::milliseconds(10);

int CountLines(const std::filesystem::path& file, const std::string& start) {
  std::ifstream input(file);
  int count = 0;
  for (std::string line; std::getline(input, line);) count += line.rfind(start, 0) == 0;
  return count;
}

}  // namespace

std::filesystem::path InstallProgram(const std::filesystem::path& folder, const std::string& name) {
  std::filesystem::path target = folder / name;
  std::filesystem::create_directories(folder);
  if (!std::filesystem::exists(target)) std::filesystem::copy_file("/bin/sleep", target);
  return target;
}

bool IsRunning(pid_t child) { return ::waitpid(child, nullptr, WNOHANG) == 0; }

// Another process writes the file; there is nothing to wait on but its
// appearance, so it is looked for in short steps.
bool WaitForFile(const std::filesystem::path& file) {
  auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (!std::filesystem::exists(file)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(kPollStep);
  }
  return true;
}

int WaitForLine(const std::filesystem::path& file, const std::string& start, int at_least) {
  auto deadline = std::chrono::steady_clock::now() + kPatience;
  int count = CountLines(file, start);
  while (count < at_least && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(kPollStep);
    count = CountLines(file, start);
  }
  return count;
}

}  // namespace launcher_testing
