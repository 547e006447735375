#pragma once
// The start-up shell of the monitoring client: ends older client processes,
// reads its options, optionally prints a console banner, sets up crash
// dumps, makes sure that one copy runs, sets up logging, configures and
// launches the client's core, then runs the client's framework until it ends.
//
// Everything runs on the calling thread, once per process.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/named_mutex.h"

namespace tavimo::shell {

// Exit codes, as the process reports them (the low eight bits on Linux).
inline constexpr int kExitHelpVersionOrAlreadyRunning = -1;
inline constexpr int kExitConfigRefused = -3;
inline constexpr int kExitCoreLaunchFailed = -4;
inline constexpr int kExitFrameworkMissing = -5;

using RunFrameworkEntry = int (*)();

// What one run holds until ShutdownShell lets it go.
struct ShellState {
  std::unique_ptr<platform::NamedMutex> mutex;
  void* framework_module = nullptr;
  RunFrameworkEntry run_entry = nullptr;
};

// The whole run; command_line holds the arguments without the program name.
// Returns the exit code.
int ShellMain(const std::vector<std::string>& command_line);

int RunClient(ShellState& state);
bool ShowHelpOrVersion();
void OpenConsole();
void EnableShellCrashDumps();
bool AcquireSingleInstance(ShellState& state);
bool InitCoreConfig();
bool LoadFramework(ShellState& state);
std::filesystem::path ShellDumpFolder();
void ShutdownShell(ShellState& state);

}  // namespace tavimo::shell
