#include "platform/crash_dump.h"

#include <gtest/gtest.h>

#include <csignal>

#include "platform/folders.h"
#include "testing/child_process.h"
#include "testing/test_home.h"

namespace platform {
namespace {

std::vector<std::filesystem::path> FilesIn(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) files.push_back(entry.path());
  return files;
}

struct CrashCase {
  const char* kind;
  int signal;
  const char* signal_line;
  const char* function_in_backtrace;  // nullptr: not checked
};

class CrashDumpTest : public testing::TestWithParam<CrashCase> {};

// The child dies of the same signal as it would without the handler, and
// leaves one dump that tells what happened and where.
TEST_P(CrashDumpTest, TheCrashedChildLeavesOneDumpAndDiesOfItsSignal) {
  const CrashCase& crash = GetParam();
  testing_support::TestHome home;
  auto folder = home.root() / "dump";
  std::filesystem::create_directories(folder);

  auto child = ProgramFolder() / "crash_child";
  auto exit = testing_support::RunChild(child, {{folder.string(), crash.kind}, {}, -1});
  EXPECT_EQ(exit.signal, crash.signal) << exit.errors;

  auto dumps = FilesIn(folder);
  ASSERT_EQ(dumps.size(), 1u);
  EXPECT_EQ(dumps[0].extension(), ".dmp");
  std::string dump = testing_support::ReadFileBytes(dumps[0]);
  EXPECT_NE(dump.find(crash.signal_line), std::string::npos) << dump;
  EXPECT_NE(dump.find("registers:\n"), std::string::npos);
#if defined(__x86_64__)
  EXPECT_NE(dump.find("  rip 0x"), std::string::npos);
#endif
  if (crash.function_in_backtrace) {
    auto backtrace = dump.substr(dump.find("backtrace:"));
    EXPECT_NE(backtrace.find(crash.function_in_backtrace), std::string::npos) << backtrace;
  }
  // The memory map names the crashed program, for reading the addresses.
  auto map = dump.substr(dump.find("memory map:\n"));
  EXPECT_NE(map.find(std::filesystem::canonical(child).string()), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, CrashDumpTest,
    testing::Values(CrashCase{"segv", SIGSEGV, "signal: 11 (SIGSEGV)\ncode: 1\naddress: 0x0000000000000010",
                              "WriteToBadAddressOnPurpose"},
                    CrashCase{"abort", SIGABRT, "signal: 6 (SIGABRT)", "main"},
                    CrashCase{"ill", SIGILL, "signal: 4 (SIGILL)", "main"},
                    // Only the alternate stack lets the handler run at all here.
                    CrashCase{"overflow", SIGSEGV, "signal: 11 (SIGSEGV)", "RecurseWithoutEndOnPurpose"}),
    [](const auto& info) { return std::string(info.param.kind); });

TEST(CrashDumpRemovalTest, AfterRemovalNoDumpIsWritten) {
  testing_support::TestHome home;
  auto folder = home.root() / "dump";
  std::filesystem::create_directories(folder);
  auto exit = testing_support::RunChild(ProgramFolder() / "crash_child", {{folder.string(), "none"}, {}, -1});
  // The handlers from before are back: the default, or a sanitizer's report.
  EXPECT_NE(exit.exit_code, 0);
  EXPECT_TRUE(FilesIn(folder).empty());
}

}  // namespace
}  // namespace platform
