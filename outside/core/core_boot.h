#pragma once
// The client's core library as the start-up shell calls it: configure the
// core from the configuration file, launch it, stop it. A small stand-in for
// the client's own library (Core.so).
//
// The configuration file is read as "name=value" lines under "[section]"
// headers; a value's full name is "section.name". The stand-in heeds:
//   core.accept = false   InitConfig refuses the configuration
//   core.launch = N       LaunchCore returns N (default 0: the core runs)
// and keeps every value for the other client libraries (ConfigValues).
// A file that does not exist, or an empty path, is refused.

#include <string>
#include <string_view>
#include <vector>

namespace tavimo::core::boot {

bool InitConfig(const std::wstring& config_path);
int LaunchCore();
int UnlaunchCore();

}  // namespace tavimo::core::boot

namespace tavimo::core::config {

// Every value given for the full name, in file order.
std::vector<std::string> ConfigValues(std::string_view full_name);
// The last value given for the full name, or fallback.
std::string ConfigValue(std::string_view full_name, std::string_view fallback = {});

}  // namespace tavimo::core::config
