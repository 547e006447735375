// The start-up shell run as a program: its exit codes, its options and the
// order of its calls into the client's libraries.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <optional>

#include "shell/tavimo_fixture.h"
#include "testing/test_home.h"

namespace tavimo::shell {
namespace {

using Journal = std::vector<std::string>;

// "@" stands for the test's program folder.
std::string InFolder(std::string text, const std::filesystem::path& folder) {
  // The search starts again from the front after each replacement, so the folder's path must hold
  // no "@" of its own. With the folder /t/client, "@/other.config" becomes
  // "/t/client/other.config".
  for (size_t at; (at = text.find('@')) != std::string::npos;) text.replace(at, 1, folder.string());
  return text;
}

Journal Concat(Journal a, const Journal& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The calls up to a certain step, each list built from the one before. They must stay in this
// order, because these globals are initialised in the order of their definitions. Both kills come
// before the options act, so even --help shows them.
const Journal kKilled = {"KillProcessByCmd Wakestone", "KillProcessByCmd Gantrix"};
const Journal kUpToConfig = Concat(kKilled, {"ModifyIEMode 0", "InitConfig @/tavimo.config"});
const Journal kUpToLaunch = Concat(kUpToConfig, {"LaunchCore"});

struct RunCase {
  const char* name;
  std::vector<std::string> arguments;
  std::string config;  // "tavimo.config"; "-" for none. "other.config" always holds result=7.
  FrameworkKind framework;
  int exit_code;  // as the process reports it: -1 is 255
  Journal journal;
  const char* in_errors;      // standard error holds this, or nullptr
  const char* not_in_errors;  // standard error lacks this, or nullptr
  const char* output_start;   // standard output starts so; "" for none at all
};

class TavimoRunTest : public testing::TestWithParam<RunCase> {};

TEST_P(TavimoRunTest, ExitCodeAndCallsIntoTheClient) {
  const RunCase& c = GetParam();
  testing_support::TestHome home;
  TavimoFolder tavimo(home.root() / "client", c.framework);
  if (c.config != "-") tavimo.WriteConfig(c.config);
  tavimo.WriteConfig("[framework]\nresult=7\n", "other.config");
  std::vector<std::string> arguments;
  for (const auto& argument : c.arguments) arguments.push_back(InFolder(argument, tavimo.folder()));

  auto exit = tavimo.Run(arguments);
  EXPECT_EQ(exit.exit_code, c.exit_code) << exit.errors;
  Journal expected;
  for (const auto& line : c.journal) expected.push_back(InFolder(line, tavimo.folder()));
  // The whole journal is compared, in order, so an extra, missing or misplaced call fails the case
  // even when the exit code is right.
  EXPECT_EQ(tavimo.JournalLines(), expected);
  if (c.in_errors) {
    EXPECT_NE(exit.errors.find(c.in_errors), std::string::npos) << exit.errors;
  }
  if (c.not_in_errors) {
    EXPECT_EQ(exit.errors.find(c.not_in_errors), std::string::npos) << exit.errors;
  }
  if (*c.output_start) {
    // A backward search from position 0 can match only there, so this tests how the output starts.
    EXPECT_EQ(exit.output.rfind(c.output_start, 0), 0u) << exit.output;
  } else {
    EXPECT_EQ(exit.output, "");
  }
}

// An empty --config_file parses the default file, so console=1 prints the banner, yet the core
// gets the empty name itself and refuses with 253. A bad command line stores nothing and ends the
// parsing before the file, so neither --console nor console=1 prints a banner, while the core
// still gets tavimo.config and the run ends with 5. A failed launch expects no UnlaunchCore,
// because no core is running; a framework that is missing or lacks its entry is noticed after the
// launch, so there the stop is expected.
INSTANTIATE_TEST_SUITE_P(
    Cases, TavimoRunTest,
    testing::Values(
        RunCase{"RunsTheClientAndEndsWithItsResult", {}, "[framework]\nresult=42\n", FrameworkKind::kNormal, 42,
                Concat(kUpToLaunch, {"RunFramework", "UnlaunchCore"}), nullptr, nullptr, ""},
        RunCase{"HelpShowsTheOptionsBeforeAnythingStarts", {"--help"}, "", FrameworkKind::kNormal, 255, kKilled,
                "Generic:", "create console", ""},
        RunCase{"HelpWinsOverVersion", {"-V", "-H"}, "", FrameworkKind::kNormal, 255, kKilled,
                "print this help.", "5.0.3.1024", ""},
        RunCase{"VersionShowsTheFullVersion", {"--version"}, "", FrameworkKind::kNormal, 255, kKilled,
                "Tavimo: 5.0.3.1024", nullptr, ""},
        RunCase{"HelpInTheFileIsIgnored", {}, "help=1\nversion=1\n", FrameworkKind::kNormal, 0,
                Concat(kUpToLaunch, {"RunFramework", "UnlaunchCore"}), nullptr, nullptr, ""},
        RunCase{"ARefusedConfigurationEndsWithMinusThree", {}, "[core]\naccept=false\n", FrameworkKind::kNormal, 253,
                kUpToConfig, nullptr, nullptr, ""},
        RunCase{"AMissingConfigurationIsTheCoresToRefuse", {}, "-", FrameworkKind::kNormal, 253, kUpToConfig,
                nullptr, nullptr, ""},
        RunCase{"AFailedLaunchEndsWithMinusFourAndNoStop", {}, "[core]\nlaunch=3\n", FrameworkKind::kNormal, 252,
                kUpToLaunch, nullptr, nullptr, ""},
        RunCase{"AMissingFrameworkStopsTheCoreAndEndsWithMinusFive", {}, "", FrameworkKind::kMissing, 251,
                Concat(kUpToLaunch, {"UnlaunchCore"}), nullptr, nullptr, ""},
        RunCase{"AFrameworkWithoutEntryStopsTheCoreAndEndsWithMinusFive", {}, "", FrameworkKind::kWithoutEntry, 251,
                Concat(kUpToLaunch, {"UnlaunchCore"}), nullptr, nullptr, ""},
        RunCase{"AnotherConfigurationFileServesParsingAndCore", {"--config_file=@/other.config"},
                "[framework]\nresult=42\nconsole=1\n", FrameworkKind::kNormal, 7,
                Concat(kKilled, {"ModifyIEMode 0", "InitConfig @/other.config", "LaunchCore", "RunFramework",
                                 "UnlaunchCore"}),
                nullptr, nullptr, ""},
        RunCase{"AnEmptyConfigurationFileNameParsesTheDefaultButHandsTheCoreNothing", {"--config_file", ""},
                "console=1\n", FrameworkKind::kNormal, 253, Concat(kKilled, {"ModifyIEMode 0", "InitConfig "}),
                nullptr, nullptr, "Kestrin Tavimo 5.0.3 "},
        RunCase{"ABadCommandLineRunsWithoutAnyOption", {"--console", "--no_such_option"},
                "console=1\n[framework]\nresult=5\n", FrameworkKind::kNormal, 5,
                Concat(kUpToLaunch, {"RunFramework", "UnlaunchCore"}), nullptr, nullptr, ""},
        RunCase{"TheConsoleShowsABanner", {"--console"}, "", FrameworkKind::kNormal, 0,
                Concat(kUpToLaunch, {"RunFramework", "UnlaunchCore"}), nullptr, nullptr,
                "Kestrin Tavimo 5.0.3 - network monitoring client\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TavimoHelpTest, ListsTheGenericAndConfigurationOptionsOnly) {
  testing_support::TestHome home;
  TavimoFolder tavimo(home.root() / "client");
  // No configuration file is written, so parsing reports a failure, yet -H from the command line
  // stays in the map and the help still shows.
  auto help = tavimo.Run({"-H"}).errors;
  for (const char* shown : {"Generic:", "-H [ --help ]", "-V [ --version ]", "--config_file arg", "Configuration:",
                            "--diagnose", "--dump_path arg", "--log_level arg", "--database arg",
                            "This is a debug option"})
    EXPECT_NE(help.find(shown), std::string::npos) << shown << "\n" << help;
  // The word is looked for in the whole text, so no description of a listed option may contain it
  // either.
  EXPECT_EQ(help.find("console"), std::string::npos) << help;
  EXPECT_EQ(help.find('\r'), std::string::npos) << "lines end in a line feed only";
}

TEST(TavimoStartTest, TheFrameworkIsLoadedFromTheProgramFolderOnly) {
  testing_support::TestHome home;
  TavimoFolder elsewhere(home.root() / "elsewhere");
  TavimoFolder tavimo(home.root() / "client", FrameworkKind::kMissing);
  tavimo.WriteConfig("");
  auto options = tavimo.Options({}, tavimo.journal());
  // The other folder holds a complete Framework.so, which a load by bare name would find through
  // this variable. The 251 below, which is -5 in eight bits, shows that it was not used.
  options.environment["LD_LIBRARY_PATH"] = elsewhere.folder().string();
  EXPECT_EQ(testing_support::RunChild(tavimo.program(), options).exit_code, 251);
}

// Copies of sleep(1) named as the older client programs, inside the test's folder.
TEST(TavimoStartTest, EndsTheOlderClientProgramsFirst) {
  testing_support::TestHome home;
  TavimoFolder tavimo(home.root() / "client");
  tavimo.WriteConfig("");
  std::filesystem::copy_file("/bin/sleep", tavimo.folder() / "Wakestone");
  std::filesystem::copy_file("/bin/sleep", tavimo.folder() / "Gantrix");
  // The sixty seconds are a backstop: without a kill, sleep ends by itself, and the signal checks
  // below fail instead of waiting for ever.
  testing_support::ChildProcess launcher(tavimo.folder() / "Wakestone", {{"60"}, {}, -1});
  testing_support::ChildProcess client(tavimo.folder() / "Gantrix", {{"60"}, {}, -1});

  EXPECT_EQ(tavimo.Run({}).exit_code, 0);
  EXPECT_EQ(launcher.Wait().signal, SIGKILL);
  EXPECT_EQ(client.Wait().signal, SIGKILL);
}

// A first copy of the client that runs with its windows open, its journal
// read by the test through a pipe.
class RunningClient {
 public:
  // The client opens its journal by the path /dev/fd/3, which is the pipe's write end handed down
  // as descriptor 3. O_CLOEXEC keeps the original ends out of other programs the test starts, such
  // as the second copy; one more holder of the write end would keep the pipe from reporting its
  // end.
  explicit RunningClient(const TavimoFolder& tavimo) {
    int pipe_ends[2];
    EXPECT_EQ(pipe2(pipe_ends, O_CLOEXEC), 0);
    auto options = tavimo.Options({}, "/dev/fd/3");
    options.descriptor_3 = pipe_ends[1];
    process_.emplace(tavimo.program(), options);
    // The test's own write end has to go once the child has its copy, or fgets would wait for ever
    // after the client has ended.
    close(pipe_ends[1]);
    journal_ = fdopen(pipe_ends[0], "r");
  }
  ~RunningClient() { std::fclose(journal_); }

  // Reads journal lines until one equals line; all lines read so far.
  Journal ReadJournalUntil(const std::string& line) {
    // Blocks until the line comes or the pipe ends; in the second case it returns what it has, so
    // callers check the last line. Each call goes on where the one before stopped. A line of more
    // than 255 bytes arrives in pieces, as the buffer also holds the closing NUL.
    Journal lines;
    char buffer[256];
    while (std::fgets(buffer, sizeof(buffer), journal_)) {
      std::string text(buffer);
      if (!text.empty() && text.back() == '\n') text.pop_back();
      lines.push_back(text);
      if (text == line) break;
    }
    return lines;
  }
  testing_support::ChildExit Wait() { return process_->Wait(); }

 private:
  std::optional<testing_support::ChildProcess> process_;
  FILE* journal_ = nullptr;
};

TEST(TavimoStartTest, ASecondCopyCallsTheRunningClientToTheFrontAndEnds) {
  testing_support::TestHome home;
  TavimoFolder tavimo(home.root() / "client");
  tavimo.WriteConfig("[framework]\nwindows=true\nresult=9\n");
  RunningClient first(tavimo);
  // Waiting for this line puts the second start after the first copy has its lock and its windows;
  // earlier, there might be nothing to bring to the front.
  ASSERT_EQ(first.ReadJournalUntil("windows ready").back(), "windows ready");

  auto second = tavimo.Run({"--log_to_file", "--log_path=" + (home.root() / "logs").string()});
  EXPECT_EQ(second.exit_code, 255);
  // The list stops short of InitConfig, so the second copy never configures the core. It writes to
  // the journal file while the first copy writes to the pipe, so the two lists do not mix.
  EXPECT_EQ(tavimo.JournalLines(), Concat(kKilled, {"ModifyIEMode 0"}));

  EXPECT_EQ(first.ReadJournalUntil("UnlaunchCore"),
            (Journal{"message 0x500 to TavimoLoginWnd", "message 0x501 to TavimoMainWnd", "UnlaunchCore"}));
  EXPECT_EQ(first.Wait().exit_code, 9);
  // The copy that is running is the only one that owns the lock: a third
  // start after it ended runs normally.
  tavimo.WriteConfig("");
  EXPECT_EQ(tavimo.Run({}).exit_code, 0);
}

// The second copy ends before it sets up logging, so the files the running
// copy writes keep every record, with nothing cut out of them.
TEST(TavimoStartTest, ASecondCopyLeavesTheRunningClientsLogFilesAlone) {
  testing_support::TestHome home;
  TavimoFolder tavimo(home.root() / "client");
  const auto logs = home.root() / "logs";
  // Enough records that part of them is in the file before the second start.
  std::string config = "log_to_file=1\nlog_path=" + logs.string() + "\n[framework]\nwindows=true\n";
  // The dots alone make 600 x 200 = 120000 bytes. Repeating the name log does not upset the
  // shell's parser: under [framework] it is read as framework.log, an unknown name, and those are
  // skipped instead of refused as given twice.
  for (int i = 1; i <= 600; ++i)
    config += "log = Core 1 record " + std::to_string(i) + std::string(200, '.') + "\n";
  tavimo.WriteConfig(config);
  RunningClient first(tavimo);
  ASSERT_EQ(first.ReadJournalUntil("windows ready").back(), "windows ready");
  ASSERT_GT(std::filesystem::file_size(logs / "info.log"), 0u);

  EXPECT_EQ(tavimo.Run({}).exit_code, 255);
  EXPECT_EQ(first.ReadJournalUntil("UnlaunchCore").back(), "UnlaunchCore");
  EXPECT_EQ(first.Wait().exit_code, 0);
  const std::string info = testing_support::ReadFileBytes(logs / "info.log");
  // If another process cut the file short, the first copy could go on writing at its old position
  // and leave a gap that reads as zero bytes.
  EXPECT_EQ(info.find('\0'), std::string::npos) << "no hole of NUL bytes";
  const auto lines = SplitLines(info);
  ASSERT_EQ(lines.size(), 600u);
  EXPECT_NE(lines.front().find("1: <INFO> (Core) record 1."), std::string::npos) << lines.front();
  EXPECT_NE(lines.back().find("600: <INFO> (Core) record 600."), std::string::npos) << lines.back();
}

TEST(TavimoCrashTest, DiagnoseWritesADumpBesideTheProgram) {
  testing_support::TestHome home;
  TavimoFolder tavimo(home.root() / "client");
  // The switch in the file is enough to turn dumps on. The --dump_path below shows that it does
  // not move them: the dump lies in dump/ beside the program, and the other folder is not made.
  tavimo.WriteConfig("diagnose=1\n[framework]\ncrash=segv\n");
  auto exit = tavimo.Run({"--dump_path=" + (home.root() / "elsewhere").string()});
  EXPECT_EQ(exit.signal, SIGSEGV);

  std::vector<std::filesystem::path> dumps;
  for (const auto& entry : std::filesystem::directory_iterator(tavimo.folder() / "dump"))
    dumps.push_back(entry.path());
  ASSERT_EQ(dumps.size(), 1u);
  std::string dump = testing_support::ReadFileBytes(dumps[0]);
  EXPECT_NE(dump.find("signal: 11 (SIGSEGV)"), std::string::npos);
  EXPECT_NE(dump.find("CrashTheClientOnPurpose"), std::string::npos) << dump.substr(0, 3000);
  EXPECT_FALSE(std::filesystem::exists(home.root() / "elsewhere"));
}

TEST(TavimoCrashTest, WithoutDiagnoseThereIsNoDump) {
  testing_support::TestHome home;
  TavimoFolder tavimo(home.root() / "client");
  tavimo.WriteConfig("[framework]\ncrash=segv\n");
  auto exit = tavimo.Run({});
  EXPECT_NE(exit.exit_code, 0);
  // The folder itself must be absent, not just empty: without the option nothing is prepared for
  // dumps.
  EXPECT_FALSE(std::filesystem::exists(tavimo.folder() / "dump"));
}

}  // namespace
}  // namespace tavimo::shell
