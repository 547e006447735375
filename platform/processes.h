#pragma once
// Processes of the current user, found and ended by image name (the base name
// of /proc/PID/exe), and programs started without a shell. Processes of other
// users are never listed or ended.
//
// Any thread.

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The processes of this user whose image name is image_name exactly;
// nothing when /proc cannot be read.
std::optional<std::vector<pid_t>> FindProcessesByImageName(std::string_view image_name);

// Ends (SIGKILL) every process of this user with that image name and waits
// a few seconds at most until each is gone. With inside_folder set, only
// processes whose executable lies in that folder or below it are ended.
// Returns how many were ended.
int EndProcessesByImageName(std::string_view image_name, const std::filesystem::path& inside_folder = {});

// Starts executable with the arguments (argv[0] is the executable's path)
// through posix_spawn, without waiting. The child inherits the environment,
// the current folder and the standard streams, and no other descriptor.
// Returns the process id, or -1.
pid_t StartProgram(const std::filesystem::path& executable, const std::vector<std::string>& arguments = {});

}  // namespace platform
