#pragma once
// How the launcher ends and starts the programs of its folder. Only
// processes of this user whose executable lies in the program folder are
// ended, so a program of the same name elsewhere is left alone.
//
// Any thread.

#include <filesystem>
#include <string_view>

namespace launcher {

// Ends every process of that image name from the program folder and waits
// until they are gone. An empty name does nothing.
void TaskKill(std::string_view image_name, const std::filesystem::path& program_folder);

// Starts program folder / file name without waiting; whether it started.
bool StartFromLauncherFolder(const std::filesystem::path& program_folder, std::string_view file_name);

// How many processes of this user have that image name; -1 when the
// process list cannot be read.
int CountProcessesByName(std::string_view image_name);

}  // namespace launcher
