/*
 * Runs ParseOptions over a table of command lines and file contents and compares everything that
 * ends up in the map, then checks a call without a file name and the life of the process-wide map.
 * The table cases fill a local map, so no stored value passes from one to the next. The whole map
 * is compared, so an option that should be absent fails a case just as a wrong value does.
 */
#include "shell/shell_options.h"

#include <gtest/gtest.h>

#include "testing/test_home.h"

namespace tavimo::shell {
namespace {

struct OptionsCase {
  const char* name;
  std::vector<std::string> command_line;
  std::string file;  // the default configuration file's content; "-" for no file
  bool parsed;
  std::map<std::string, std::string> expected;  // present options and text values; "" for switches
};

class ParseOptionsTest : public testing::TestWithParam<OptionsCase> {};

TEST_P(ParseOptionsTest, StoresTheValuesThatCount) {
  const OptionsCase& c = GetParam();
  testing_support::TestHome home;
  auto default_path = home.root() / "tavimo.config";
  if (c.file != "-") testing_support::WriteFileBytes(default_path, c.file);
  // Written in each case, though only an argument that names it makes ParseOptions open it;
  // elsewhere its values would give away a wrong choice of file.
  testing_support::WriteFileBytes(home.root() / "other.config", "log_level=error\ndatabase=other\n");
  std::vector<std::string> command_line = c.command_line;
  for (auto& argument : command_line)
    if (argument == "--config_file=OTHER") argument = "--config_file=" + (home.root() / "other.config").string();

  po::variables_map map;
  EXPECT_EQ(ParseOptions(map, command_line, default_path.string()), c.parsed);
  std::map<std::string, std::string> stored;
  for (const auto& [name, value] : map) {
    // The value can be a path that the table cannot spell out, so it is left out; the file it
    // leads to shows in the other values.
    if (name == "config_file") continue;
    const auto* text = boost::any_cast<std::string>(&value.value());
    stored[name] = text ? *text : "";
  }
  EXPECT_EQ(stored, c.expected);
}

// In the first case the command line sets log_level to Warning and log_to_file to an empty text,
// then the file offers debug, 1 and /logs. Only log_path is still free, so it alone comes from the
// file. Where the command line is refused, log_to_stdout=1 would show up in the map if the file
// were read after all.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseOptionsTest,
    testing::Values(
        OptionsCase{"CommandLineWinsOverTheFile",
                    {"--log_level", "Warning", "--log_to_file"},
                    "log_level=debug\nlog_to_file=1\nlog_path=/logs\n",
                    true,
                    {{"log_level", "Warning"}, {"log_to_file", ""}, {"log_path", "/logs"}}},
        OptionsCase{"ASwitchFromTheFileCountsAsGiven", {}, "log_to_file=true\n", true, {{"log_to_file", "true"}}},
        OptionsCase{"ShortFormsOfHelpAndVersion", {"-H", "-V"}, "", true, {{"help", ""}, {"version", ""}}},
        OptionsCase{"FileNamesOfOtherGroupsAndUnknownNamesAreIgnored",
                    {},
                    "help=1\nconfig_file=/x\nsomething=else\nconsole=1\n[core]\naccept=false\n",
                    true,
                    {{"console", "1"}}},
        OptionsCase{"AnUnknownCommandLineOptionStoresNothingAndReadsNoFile",
                    {"--diagnose", "--no_such_option"},
                    "log_to_stdout=1\n",
                    false,
                    {}},
        OptionsCase{"AMissingValueStoresNothing", {"--diagnose", "--log_path"}, "log_to_stdout=1\n", false, {}},
        OptionsCase{"AnOptionGivenTwiceStoresNothing",
                    {"--diagnose", "--log_path=a", "--log_path=b"},
                    "log_to_stdout=1\n",
                    false,
                    {}},
        OptionsCase{"ABrokenFileKeepsTheCommandLine",
                    {"--diagnose"},
                    "log_to_stdout=1\nthis line has no equals sign\n",
                    false,
                    {{"diagnose", ""}}},
        OptionsCase{"AMissingFileKeepsTheCommandLine", {"--diagnose"}, "-", false, {{"diagnose", ""}}},
        OptionsCase{"AnotherConfigurationFileReplacesTheDefault",
                    {"--config_file=OTHER"},
                    "log_to_stdout=1\n",
                    true,
                    {{"log_level", "error"}, {"database", "other"}}},
        OptionsCase{"AnEmptyConfigurationFileNameReadsTheDefault",
                    {"--config_file", ""},
                    "log_to_stdout=1\n",
                    true,
                    {{"log_to_stdout", "1"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ParseOptions, WithoutAnyFileNameTheFileIsNotRead) {
  po::variables_map map;
  EXPECT_FALSE(ParseOptions(map, {"--diagnose"}, ""));
  EXPECT_EQ(map.count("diagnose"), 1u);
}

TEST(ShellOptions, TheMapIsMadeOnFirstUseAndFreed) {
  ShellOptionsMap().insert({"console", po::variable_value(std::string(), false)});
  EXPECT_TRUE(HasOption("console"));
  FreeShellOptions();
  // HasOption itself makes a new, empty map here, which the last FreeShellOptions lets go.
  EXPECT_FALSE(HasOption("console"));
  EXPECT_EQ(DefaultConfigPath().filename(), "tavimo.config");
  FreeShellOptions();
}

}  // namespace
}  // namespace tavimo::shell
