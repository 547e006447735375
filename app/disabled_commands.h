#pragma once
// The commands that cannot run now: a process-wide list of command ids in
// the order they were added, written by the command states and read by
// every popup menu as it opens (its items with these ids are disabled).
// Adding an id that is listed already changes nothing; removing takes out
// its first entry.
//
// Window thread only.

#include <vector>

namespace app {

const std::vector<int>& DisabledCommands();
void AddDisabledCommand(int command_id);
void RemoveDisabledCommand(int command_id);

}  // namespace app
