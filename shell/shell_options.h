#pragma once
// The options of the start-up shell, from its command line and from its
// configuration file "tavimo.config", kept in one process-wide map.
//
// The map and its option tables are made by whichever accessor is called
// first and live until FreeShellOptions. Everything here runs on the shell's
// one thread, before the client's libraries start.

#include <boost/program_options.hpp>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tavimo::shell {

namespace po = boost::program_options;

// The three groups: "Generic" (help, version, config_file), "Configuration"
// (what the configuration file may set) and "Invisible" (console).
struct OptionTables {
  po::options_description generic{"Generic"};
  po::options_description configuration{"Configuration"};
  po::options_description invisible{"Invisible"};
};

OptionTables BuildOptionTables();

const OptionTables& ShellOptionTables();
po::variables_map& ShellOptionsMap();
void FreeShellOptions();

// Whether the option was given (on the command line or in the file), and
// its text value (empty when absent or a switch).
bool HasOption(std::string_view name);
std::string OptionText(std::string_view name);

// The executable's folder joined with "tavimo.config".
std::filesystem::path DefaultConfigPath();

// Parses the command line (arguments without the program name) with all
// groups, then the configuration file ("config_file" when given non-empty,
// else default_config_path) with "Configuration" and "Invisible"; command
// line values win. A bad command line stores nothing and reads no file; a
// file that cannot be read or parsed leaves the command line's values.
// False on either failure, or when there is no file name at all.
bool ParseOptions(po::variables_map& map, const std::vector<std::string>& command_line,
                  const std::string& default_config_path);

// ParseOptions on the process-wide map with the default configuration path.
bool ParseShellCommandLine(const std::vector<std::string>& command_line);

}  // namespace tavimo::shell
