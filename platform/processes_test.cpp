/*
 * Runs real child processes from copies of a small program and checks how they are found, ended
 * and started, then checks that a named mutex is free again after its owner goes. The fixture
 * installs the copies under a temporary home and remembers each started child, so that teardown
 * can kill and reap it.
 */
#include "platform/processes.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/named_mutex.h"
#include "testing/test_home.h"

namespace platform {
namespace {

// Copies of one program under a name of this test's own, in two folders, so
// that ending by name can be watched without touching anything else.
class ProcessesTest : public ::testing::Test {
 protected:
  std::filesystem::path Install(const std::string& folder) {
    std::filesystem::path target = home_.root() / folder / image_;
    std::filesystem::create_directories(target.parent_path());
    std::filesystem::copy_file("/bin/sleep", target);
    return target;
  }
  pid_t Start(const std::filesystem::path& program) {
    pid_t pid = StartProgram(program, {"60"});
    EXPECT_GT(pid, 0);
    children_.push_back(pid);
    return pid;
  }
  void TearDown() override {
    for (pid_t pid : children_) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  }
  size_t Running() { return FindProcessesByImageName(image_).value_or(std::vector<pid_t>{}).size(); }

  testing_support::TestHome home_;
  // The process id in the name keeps test runs going on at the same time from counting or ending
  // each other's children.
  std::string image_ = "sleeper-" + std::to_string(::getpid());
  std::vector<pid_t> children_;
};

TEST_F(ProcessesTest, EndingByNameStaysInsideTheGivenFolder) {
  std::filesystem::path inside = Install("app");
  std::filesystem::path nested = Install("app/sub");
  // The name begins with "app" but is a different path element, so a plain string prefix test
  // would wrongly take it as inside.
  std::filesystem::path outside = Install("app-other");
  Start(inside);
  Start(nested);
  pid_t stranger = Start(outside);
  EXPECT_EQ(Running(), 3u);

  EXPECT_EQ(EndProcessesByImageName(image_, home_.root() / "app"), 2);
  EXPECT_EQ(FindProcessesByImageName(image_), std::vector<pid_t>{stranger});

  EXPECT_EQ(EndProcessesByImageName(image_), 1);
  // The ended children are still unreaped here; a zombie's exe link cannot be read, so they no
  // longer count.
  EXPECT_EQ(Running(), 0u);
}

TEST_F(ProcessesTest, AProgramReplacedOnDiskWhileItRunsKeepsItsName) {
  std::filesystem::path program = Install("app");
  Start(program);
  // The exe link now ends in " (deleted)", which the lookup must strip to match the name.
  std::filesystem::remove(program);
  EXPECT_EQ(Running(), 1u);
  EXPECT_EQ(StartProgram(home_.root() / "missing" / image_), -1);
}

TEST_F(ProcessesTest, AStartedProgramInheritsOnlyTheStandardStreams) {
  int leaky[2];
  ASSERT_EQ(::pipe(leaky), 0);  // without close-on-exec, as some libraries make them
  std::filesystem::path listing = home_.root() / "fds.txt";
  // $$ is the shell's own process id, so the listing shows what the shell was given.
  pid_t pid = StartProgram("/bin/sh", {"-c", "ls /proc/$$/fd > '" + listing.string() + "'"});
  ASSERT_GT(pid, 0);
  ::waitpid(pid, nullptr, 0);
  ::close(leaky[0]);
  ::close(leaky[1]);
  std::string fds = testing_support::ReadFileBytes(listing);
  EXPECT_EQ(fds.find(std::to_string(leaky[0]) + "\n"), std::string::npos) << fds;
  EXPECT_EQ(fds.find(std::to_string(leaky[1]) + "\n"), std::string::npos) << fds;
  // Proves that the listing was really written; an empty one would pass the two checks above.
  EXPECT_NE(fds.find("2\n"), std::string::npos) << fds;
}

TEST(NamedMutexTest, ASecondOwnerFindsTheMutexTakenUntilTheFirstLetsGo) {
  testing_support::TestHome home;
  // Starts as true so that the false expected below must come from Create.
  bool existed = true;
  std::unique_ptr<NamedMutex> first = NamedMutex::Create("Global\\WAKESTONE.EXE", &existed);
  ASSERT_TRUE(first);
  EXPECT_FALSE(existed);
  // The second object is a temporary and closes its descriptor at once; that leaves the first lock
  // alone, because flock ties a lock to each separate open.
  EXPECT_TRUE(NamedMutex::Create("Global\\WAKESTONE.EXE", &existed));
  EXPECT_TRUE(existed);
  first.reset();
  EXPECT_TRUE(NamedMutex::Create("Global\\WAKESTONE.EXE", &existed));
  EXPECT_FALSE(existed);
}

}  // namespace
}  // namespace platform
