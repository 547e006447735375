#pragma once
// Helpers for the launcher's tests: programs of a client folder, watched
// from the test.

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace launcher_testing {

// A copy of a long-running program (sleep) as folder/name; kept when there.
std::filesystem::path InstallProgram(const std::filesystem::path& folder, const std::string& name);

// Whether a child of the test process still runs (an ended one is reaped).
bool IsRunning(pid_t child);

// Waits until the file exists (it is written by another process).
bool WaitForFile(const std::filesystem::path& file);

// Waits until the file holds a line starting with the text; returns the
// number of such lines then.
int WaitForLine(const std::filesystem::path& file, const std::string& start, int at_least = 1);

}  // namespace launcher_testing
