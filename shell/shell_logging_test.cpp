// Logging as the client's libraries see it: records written by the
// framework stand-in in a real run of the shell, read back from the sinks.

#include "shell/shell_logging.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <regex>
#include <set>

#include "shell/tavimo_fixture.h"
#include "testing/test_home.h"

namespace tavimo::shell {
namespace {

// Short forms, numbers, the empty string and a name with a leading space all fall back to 1: the
// whole name must match.
TEST(ParseSeverity, NamesInAnyCaseElseInfo) {
  struct Case {
    const char* text;
    int level;
  } cases[] = {{"debug", 0}, {"INFO", 1},  {"Warning", 2}, {"error", 3}, {"FaTaL", 4},
               {"warn", 1},  {"loud", 1},  {"", 1},        {"3", 1},     {" error", 1}};
  for (const Case& c : cases) EXPECT_EQ(ParseSeverity(c.text), c.level) << c.text;
}

// Log lines without their timestamp, which is checked once by its shape.
std::vector<std::string> LogLines(const std::filesystem::path& file) {
  std::vector<std::string> lines;
  static const std::regex kStamp(R"(^\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\] )");
  for (const auto& line : SplitLines(testing_support::ReadFileBytes(file))) {
    // A line without the stamp fails here but is still returned unchanged, so the comparison that
    // follows shows it too.
    EXPECT_TRUE(std::regex_search(line, kStamp)) << line;
    lines.push_back(std::regex_replace(line, kStamp, ""));
  }
  return lines;
}

using Lines = std::vector<std::string>;

// Each test runs the real shell program as a child process, with options from its config file, its
// command line or both, and then reads the files and streams it left.
class LoggingRunTest : public testing::Test {
 protected:
  // Runs the shell with the options and the records "<channel> <severity> <message>".
  testing_support::ChildExit RunWithRecords(const std::vector<std::string>& arguments, const std::string& options,
                                            const Lines& records) {
    // The options come before the section header so that they stay top-level keys and do not
    // become part of [framework].
    std::string config = options + "[framework]\n";
    for (const auto& record : records) config += "log = " + record + "\n";
    tavimo_.WriteConfig(config);
    auto exit = tavimo_.Run(arguments);
    EXPECT_EQ(exit.exit_code, 0) << exit.errors;
    return exit;
  }

  // Declared first because the two members below are built from its root.
  testing_support::TestHome home_;
  std::filesystem::path logs_ = home_.root() / "logs";
  TavimoFolder tavimo_{home_.root() / "client"};
};

TEST_F(LoggingRunTest, EachSeverityFileTakesItsSeverityAndAboveWithOneLineCount) {
  RunWithRecords({}, "log_to_file=1\nlog_path=" + logs_.string() + "\n",
                 {"Core 0 d", "Core 3 e", "Misc 1 i", "Framework 4 f"});
  // The second record is an error and the third only info: files keep the order of writing and do
  // not sort by severity.
  EXPECT_EQ(LogLines(logs_ / "debug.log"),
            (Lines{"1: <DEBG> (Core) d", "2: <ERRR> (Core) e", "3: <INFO> (Misc) i", "4: <FATL> (Framework) f"}));
  EXPECT_EQ(LogLines(logs_ / "info.log"), (Lines{"2: <ERRR> (Core) e", "3: <INFO> (Misc) i", "4: <FATL> (Framework) f"}));
  EXPECT_EQ(LogLines(logs_ / "warning.log"), (Lines{"2: <ERRR> (Core) e", "4: <FATL> (Framework) f"}));
  EXPECT_EQ(LogLines(logs_ / "error.log"), (Lines{"2: <ERRR> (Core) e", "4: <FATL> (Framework) f"}));
  EXPECT_EQ(LogLines(logs_ / "fatal.log"), (Lines{"4: <FATL> (Framework) f"}));
  // Each run starts its files anew.
  RunWithRecords({}, "log_to_file=1\nlog_path=" + logs_.string() + "\n", {"Core 4 again"});
  // The earlier fatal record is gone, and the count is back at 1 because each run is a new process
  // with its own counter.
  EXPECT_EQ(LogLines(logs_ / "fatal.log"), (Lines{"1: <FATL> (Core) again"}));
}

TEST_F(LoggingRunTest, TheCommandLineLevelWinsAndLowerFilesAreNotMade) {
  // The level is set in both places, "Warning" on the command line and "debug" in the config,
  // while the folder comes from the config alone.
  RunWithRecords({"--log_to_file", "--log_level=Warning"}, "log_level=debug\nlog_path=" + logs_.string() + "\n",
                 {"Core 0 d", "Core 1 i", "Core 3 e"});
  // With level 2 the sinks for severities 0 and 1 are never added, so nothing can make their
  // files.
  EXPECT_FALSE(std::filesystem::exists(logs_ / "debug.log"));
  EXPECT_FALSE(std::filesystem::exists(logs_ / "info.log"));
  // The error is number 3 although it is the file's only line: the two records below the level
  // were counted as well.
  EXPECT_EQ(LogLines(logs_ / "warning.log"), (Lines{"3: <ERRR> (Core) e"}));
  EXPECT_EQ(LogLines(logs_ / "error.log"), (Lines{"3: <ERRR> (Core) e"}));
}

TEST_F(LoggingRunTest, ALevelThatNamesNothingMeansInfo) {
  RunWithRecords({"--log_to_file", "--log_level=loud", "--log_path=" + logs_.string()}, "", {"Core 0 d", "Core 1 i"});
  EXPECT_FALSE(std::filesystem::exists(logs_ / "debug.log"));
  // "loud" parses to 1, so info.log is the lowest file, and the debug record shows only as the
  // missing number 1.
  EXPECT_EQ(LogLines(logs_ / "info.log"), (Lines{"2: <INFO> (Core) i"}));
}

TEST_F(LoggingRunTest, TheConsoleTakesInfoAndAboveWithTagsNumbersAndMissingChannels) {
  auto exit = RunWithRecords({"--log_to_stdout"}, "", {"Core 0 d", "Core 1 i", "Core 7 seven", "- 2 no channel"});
  std::vector<std::string> lines;
  // The console sink writes to standard error. Each line is cut after the first "] ", which ends
  // the timestamp.
  for (const auto& line : SplitLines(exit.errors)) lines.push_back(line.substr(line.find("] ") + 2));
  // Severity 7 passes the info filter but has no tag, so its number is printed. The debug record
  // is filtered out yet keeps number 1.
  EXPECT_EQ(lines, (Lines{"2: <INFO> (Core) i", "3: <7> (Core) seven", "4: <WARN> () no channel"}));
}

TEST_F(LoggingRunTest, ChannelFilesTakeTheirOwnChannelOnly) {
  // A "%" in the folder's name stays a "%".
  auto folder = home_.root() / "100%logs";
  RunWithRecords({"--log_on_channel", "--log_path=" + folder.string()}, "",
                 {"Core 0 c1", "core 1 lower case", "Other 1 o", "TaskDispatch 3 t", "Core 4 c2"});
  // Debug records reach a channel's file, and the numbers 1 and 5 show that the count runs across
  // all channels.
  EXPECT_EQ(LogLines(folder / "Core.log"), (Lines{"1: <DEBG> (Core) c1", "5: <FATL> (Core) c2"}));
  EXPECT_EQ(LogLines(folder / "TaskDispatch.log"), (Lines{"4: <ERRR> (TaskDispatch) t"}));
  std::set<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) files.insert(entry.path().filename());
  // "core" differs from "Core" by case and "Other" is not a listed channel, so neither gets a
  // file. The other listed channels have none because a missing file is made only at its first
  // record.
  EXPECT_EQ(files, (std::set<std::string>{"Core.log", "TaskDispatch.log"}));
}

TEST_F(LoggingRunTest, WithoutAFolderTheLogsGoToOneFolderOfTheStateFolderStartedAnewEachRun) {
  const auto folder = home_.home() / ".local/state/Kestrin/Tavimo/Log";
  RunWithRecords({"--log_to_file"}, "", {"Core 1 first", "Core 3 error"});
  EXPECT_EQ(LogLines(folder / "info.log"), (Lines{"1: <INFO> (Core) first", "2: <ERRR> (Core) error"}));
  RunWithRecords({"--log_to_file"}, "", {"Core 1 second"});
  EXPECT_EQ(LogLines(folder / "info.log"), (Lines{"1: <INFO> (Core) second"}));
  // The second run logs no error, yet the old error.log is emptied: that happens when the sink is
  // made, not at its first record.
  EXPECT_EQ(LogLines(folder / "error.log"), Lines{});
  // The folder named in the help text must be the one the files really went to.
  EXPECT_NE(tavimo_.Run({"--help"}).errors.find("Log folder: " + folder.string()), std::string::npos);
}

TEST_F(LoggingRunTest, WithoutASinkNothingIsPrinted) {
  auto exit = RunWithRecords({}, "", {"Core 0 debug", "Core 4 fatal"});
  // With no sink the core is switched off; otherwise the library's default sink would print even
  // the fatal record.
  EXPECT_EQ(exit.errors, "");
  EXPECT_EQ(exit.output, "");
}

TEST_F(LoggingRunTest, AFolderThatCannotBeWrittenIsReportedAndTheClientRunsOn) {
  // A plain file stands where a parent folder is needed, so making "sub" below it fails.
  testing_support::WriteFileBytes(logs_, "a file in the folder's place");
  auto exit = RunWithRecords({"--log_to_file", "--log_to_stdout", "--log_path=" + (logs_ / "sub").string()}, "",
                             {"Core 1 still logged"});
  EXPECT_NE(exit.errors.find("log files cannot be written to"), std::string::npos) << exit.errors;
  // Only the files are given up: the console sink was added before the folder check and keeps
  // logging on.
  EXPECT_NE(exit.errors.find("still logged"), std::string::npos) << exit.errors;
}

// What stands in a log file's place: a folder, a link to another file, a
// named pipe with or without a reader. Each is refused and reported, the
// file it points to is left alone, the shell never waits on it, and the
// other files are written.
TEST_F(LoggingRunTest, ALogFileThatIsNoPlainFileIsReportedAndTheClientRunsOn) {
  // Target of the planted link; its contents would change if the shell opened the log through the
  // link.
  const auto victim = home_.root() / "victim.txt";
  const struct {
    const char* name;
    const char* file;
    std::function<void(const std::filesystem::path&)> plant;
  } cases[] = {
      {"folder", "error.log", [](const auto& path) { std::filesystem::create_directories(path / "inside"); }},
      {"link", "info.log", [&](const auto& path) { std::filesystem::create_symlink(victim, path); }},
      {"link to nothing", "info.log",
       [&](const auto& path) {
         // The target does not exist: an open that followed the link would create it, which the
         // last check of the loop looks for.
         std::filesystem::create_symlink(home_.root() / "made-through-a-link", path);
       }},
      {"pipe without reader", "warning.log",
       [](const auto& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }},
  };
  for (const auto& c : cases) {
    // Clears the obstacle and the logs of the case before, so each case meets only its own.
    std::filesystem::remove_all(logs_);
    std::filesystem::create_directories(logs_);
    testing_support::WriteFileBytes(victim, "not a log");
    c.plant(logs_ / c.file);
    // No level is set and the record is fatal, so all five files should take it and the blocked
    // one is sure to be tried.
    tavimo_.WriteConfig("log_to_file=1\nlog_path=" + logs_.string() + "\n[framework]\nlog = Core 4 kept\n");
    // A shell that waits on the pipe is ended by the guard and fails the test.
    auto options = tavimo_.Options({}, tavimo_.journal());
    // The timeout program runs the shell for at most 120 seconds and exits with a code other than
    // 0 if it had to end it.
    options.arguments = {"120", tavimo_.program().string()};
    auto exit = testing_support::RunChild("/usr/bin/timeout", options);
    EXPECT_EQ(exit.exit_code, 0) << c.name << ": " << exit.errors;
    EXPECT_NE(exit.errors.find("\"" + (logs_ / c.file).string() + "\" cannot be opened"), std::string::npos)
        << c.name << ": " << exit.errors;
    // The files beside the blocked one still get the record, so one refusal does not stop the
    // other sinks.
    EXPECT_EQ(LogLines(logs_ / "fatal.log"), (Lines{"1: <FATL> (Core) kept"})) << c.name;
    EXPECT_EQ(testing_support::ReadFileBytes(victim), "not a log") << c.name;
    EXPECT_FALSE(std::filesystem::exists(home_.root() / "made-through-a-link")) << c.name;
  }
}

TEST_F(LoggingRunTest, APipeWithAReaderIsNoLogFileEither) {
  std::filesystem::create_directories(logs_);
  ASSERT_EQ(mkfifo((logs_ / "info.log").c_str(), 0600), 0);
  // Opened without blocking, since no writer exists yet. With a reader present the shell's own
  // open succeeds, so the pipe is refused by the check of the file's type and not by a failed
  // open.
  const int reader = open((logs_ / "info.log").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  auto exit =
      RunWithRecords({"--log_to_file", "--log_path=" + logs_.string()}, "", {"Core 1 not for the pipe"});
  char got[64];
  // The shell has exited, so no writer is left: 0 means end of file with nothing in the pipe,
  // while any written byte would give a positive count.
  EXPECT_EQ(read(reader, got, sizeof got), 0) << "nothing written to the pipe";
  close(reader);
  EXPECT_NE(exit.errors.find("info.log\" cannot be opened"), std::string::npos) << exit.errors;
  EXPECT_EQ(LogLines(logs_ / "debug.log"), (Lines{"1: <INFO> (Core) not for the pipe"}));
}

}  // namespace
}  // namespace tavimo::shell
