/*
 * Keeps the list in a function-local static, made on first use. Since adding refuses duplicates,
 * an id is present at most once, and removing its first entry removes it entirely; removing an
 * unlisted id does nothing.
 */
#include "app/disabled_commands.h"

#include <algorithm>

namespace app {
namespace {

std::vector<int>& List() {
  static std::vector<int> commands;
  return commands;
}

}  // namespace

const std::vector<int>& DisabledCommands() { return List(); }

void AddDisabledCommand(int command_id) {
  std::vector<int>& commands = List();
  if (std::find(commands.begin(), commands.end(), command_id) == commands.end()) commands.push_back(command_id);
}

void RemoveDisabledCommand(int command_id) {
  std::vector<int>& commands = List();
  auto first = std::find(commands.begin(), commands.end(), command_id);
  if (first != commands.end()) commands.erase(first);
}

}  // namespace app
