/*
 * Builds the shell's option tables and fills one process-wide map, first from the command line and
 * then from the configuration file. Both passes store into the same map, and a later store does
 * not replace a value that an earlier one set, so the order of the passes decides which source
 * wins. Each pass stores all of its values or none. Tables and map live in one object made on
 * first use, so references from the accessors end with FreeShellOptions.
 */
#include "shell/shell_options.h"

#include <fstream>
#include <memory>

#include "platform/folders.h"

namespace tavimo::shell {
namespace {

struct ShellOptions {
  OptionTables tables = BuildOptionTables();
  po::variables_map values;
};

std::unique_ptr<ShellOptions> g_options;

ShellOptions& Options() {
  if (!g_options) g_options = std::make_unique<ShellOptions>();
  return *g_options;
}

// Storing can still refuse a value half-way (an option given twice): try it
// on a scratch map first so that a refusal leaves the real map untouched.
void StoreAllOrNothing(const po::parsed_options& parsed, po::variables_map& map) {
  // The scratch map starts empty, so a name that stands twice in the file is refused even when the
  // command line has already set it.
  po::variables_map scratch;
  po::store(parsed, scratch);
  po::store(parsed, map);
}

const char* kDebugOptionNote = "\nThis is a debug option, and may be removed in the future.";

}  // namespace

OptionTables BuildOptionTables() {
  OptionTables tables;
  tables.generic.add_options()                                         //
      ("help,H", (std::string("print this help.") + kDebugOptionNote).c_str())  //
      ("version,V", (std::string("display the version.") + kDebugOptionNote).c_str())
      ("config_file", po::value<std::string>(), "set path name to configuration file.");
  // A switch takes no value on the command line but keeps the text the file gives it, and
  // HasOption looks at presence alone: log_to_file=0 in the file still counts as given.
  tables.configuration.add_options()                             //
      ("diagnose", "enable crash dump")                          //
      ("dump_path", po::value<std::string>(), "set dump file path")  //
      ("log_to_stdout", "enable logging to standard output stream")
      ("log_to_file", "enable logging to file system. The default log path is OS' temporary path")
      ("log_path", po::value<std::string>(), "replace the default log path")
      ("log_level", po::value<std::string>(), "only log above a certain severity level")
      ("log_on_channel", "enable logging on every channel")
      ("database", po::value<std::string>(), "set database path");
  tables.invisible.add_options()("console", "create console");
  return tables;
}

const OptionTables& ShellOptionTables() { return Options().tables; }
po::variables_map& ShellOptionsMap() { return Options().values; }
void FreeShellOptions() { g_options.reset(); }

bool HasOption(std::string_view name) { return ShellOptionsMap().count(std::string(name)) > 0; }

std::string OptionText(std::string_view name) {
  const auto& map = ShellOptionsMap();
  auto found = map.find(std::string(name));
  if (found == map.end()) return {};
  // The pointer form of any_cast gives null for a value of another type instead of throwing. A
  // switch is stored as text too, so log_to_file=true in the file returns "true" here.
  const auto* text = boost::any_cast<std::string>(&found->second.value());
  return text ? *text : std::string();
}

std::filesystem::path DefaultConfigPath() {
  std::error_code error;
  auto folder = std::filesystem::weakly_canonical(platform::ProgramFolder(), error);
  return (error ? platform::ProgramFolder() : folder) / "tavimo.config";
}

bool ParseOptions(po::variables_map& map, const std::vector<std::string>& command_line,
                  const std::string& default_config_path) {
  const OptionTables& tables = ShellOptionTables();
  try {
    po::options_description all;
    all.add(tables.generic).add(tables.configuration).add(tables.invisible);
    StoreAllOrNothing(po::command_line_parser(command_line).options(all).run(), map);
  } catch (const po::error&) {
    return false;
  }

  std::string config_path = default_config_path;
  if (auto given = map.find("config_file"); given != map.end()) {
    const std::string& value = given->second.as<std::string>();
    if (!value.empty()) config_path = value;
  }
  if (config_path.empty()) return false;

  std::ifstream file(config_path);
  if (!file) return false;
  try {
    po::options_description from_file;
    // Without the generic group, help=1 or config_file=/x in the file is an unknown name, and the
    // true below lets unknown names pass. Keys in sections go the same way: accept=false under
    // [core] is read as core.accept and skipped.
    from_file.add(tables.configuration).add(tables.invisible);
    // Values already on the command line stay: store keeps what it has.
    StoreAllOrNothing(po::parse_config_file(file, from_file, true), map);
  } catch (const po::error&) {
    return false;
  }
  return true;
}

bool ParseShellCommandLine(const std::vector<std::string>& command_line) {
  return ParseOptions(ShellOptionsMap(), command_line, DefaultConfigPath().string());
}

}  // namespace tavimo::shell
