/*
 * Thin wrappers that pass image names and paths to the platform process calls and turn their
 * results into plain values.
 */
#include "launcher/launcher_processes.h"

#include "platform/processes.h"

namespace launcher {

void TaskKill(std::string_view image_name, const std::filesystem::path& program_folder) {
  if (image_name.empty()) return;
  platform::EndProcessesByImageName(image_name, program_folder);
}

bool StartFromLauncherFolder(const std::filesystem::path& program_folder, std::string_view file_name) {
  return platform::StartProgram(program_folder / file_name) > 0;
}

int CountProcessesByName(std::string_view image_name) {
  auto found = platform::FindProcessesByImageName(image_name);
  // An empty list gives 0, so -1 stays distinct.
  return found ? static_cast<int>(found->size()) : -1;
}

}  // namespace launcher
