/*
 * Covers the autostart entry on its own, the single-instance decision made by objects inside this
 * process, and the built program run as a real child process. The client and the extra launcher
 * copies are real processes too; what the client saw is read back from a log whose path reaches it
 * through GANTRIX_LOG, so that variable has to be set before the client starts. Most launcher
 * copies carry this process's id in their name, which keeps counting and ending by name apart from
 * the programs of other tests.
 */
#include "launcher/update_ui_app.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "browser/testing/browser_fixture.h"
#include "launcher/testing/launcher_fixture.h"
#include "launcher/testing/scoped_environment.h"
#include "platform/processes.h"
#include "testing/test_home.h"

namespace launcher {
namespace {

using launcher_testing::ScopedEnvironment;
using launcher_testing::WaitForLine;

TEST(WriteAutorunValueTest, TheEntryIsWrittenOnlyWhenMissing) {
  testing_support::TestHome home;
  std::filesystem::path entry = home.config() / "autostart" / "Kestrin.desktop";
  // The path holds a space and a dollar sign to force quoting. The Exec value needs double quotes
  // around it, and the dollar is escaped twice, once for the quoted argument and once for the
  // desktop file's string value, so two backslashes are expected in front of $HOME.
  EXPECT_EQ(WriteAutorunValue("/opt/client app/$HOME/Wakestone"), 1);
  std::string written = testing_support::ReadFileBytes(entry);
  EXPECT_NE(written.find("\nExec=\"/opt/client app/\\\\$HOME/Wakestone\"\n"), std::string::npos) << written;
  EXPECT_NE(written.find("\nType=Application\n"), std::string::npos);

  // The entry now names another program. The result 0 and the unchanged bytes together show that
  // it was neither replaced nor added to.
  testing_support::WriteFileBytes(entry, "[Desktop Entry]\nExec=/elsewhere/Wakestone\n");
  EXPECT_EQ(WriteAutorunValue("/opt/client/Wakestone"), 0);
  EXPECT_EQ(testing_support::ReadFileBytes(entry), "[Desktop Entry]\nExec=/elsewhere/Wakestone\n");
}

// A client folder with the client's stand-in, and the launcher's identity.
class SingleInstanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder must exist first, as copy_file makes no directories.
    std::filesystem::create_directories(identity_.program_folder);
    std::filesystem::copy_file(GANTRIX_STANDIN, identity_.program_folder / kClientImageName);
  }
  void TearDown() override {
    platform::EndProcessesByImageName(kClientImageName, identity_.program_folder);
    // Searched from the home's root, because tests install launcher copies in folders beside the
    // client's.
    platform::EndProcessesByImageName(identity_.image_name, home_.root());
    // Collects ended children without blocking: waitpid gives 0 while the remaining children still
    // run and -1 when there are none, and either ends the loop.
    while (::waitpid(-1, nullptr, WNOHANG) > 0) {
    }
  }
  void StartClient(const std::string& titles) {
    // The titles are separated by "|". The variable is needed only while the child is created, as
    // a process gets its environment at its start.
    ScopedEnvironment windows("GANTRIX_TITLES", titles);
    platform::StartProgram(identity_.program_folder / kClientImageName);
    ASSERT_EQ(WaitForLine(log_, "started"), 1);
  }

  // The order of these members matters: each later one is built from home_ or log_, and members
  // are initialised in the order they are declared.
  testing_support::TestHome home_;
  std::filesystem::path log_ = home_.root() / "client.log";
  ScopedEnvironment log_setting_{"GANTRIX_LOG", log_.string()};
  LauncherIdentity identity_{home_.root() / "client", "Wakestone-" + std::to_string(::getpid())};
};

TEST_F(SingleInstanceTest, ASecondCopyRefusesAndCallsTheClientsMainWindowForward) {
  // The login window is listed first, so the test passes only if the main window is preferred, not
  // merely found first.
  StartClient(std::string(kClientLoginWindowTitle).append("|").append(kClientMainWindowTitle));
  CUpdateUIApp first(identity_);
  EXPECT_TRUE(first.CheckSingleInstance());
  // No process of the launcher's name runs here. The second object is refused because the first,
  // still alive, has already been accepted.
  CUpdateUIApp second(identity_);
  EXPECT_FALSE(second.CheckSingleInstance());
  EXPECT_EQ(WaitForLine(log_, std::string("message 2034 ").append(kClientMainWindowTitle)), 1);
  EXPECT_EQ(WaitForLine(log_, std::string("front ").append(kClientMainWindowTitle)), 1);
  // Asked last, once the main window's lines are in the log: the login window must have got no
  // message.
  EXPECT_EQ(WaitForLine(log_, std::string("message 2034 ").append(kClientLoginWindowTitle), 0), 0);
}

TEST_F(SingleInstanceTest, WithoutTheClientsMainWindowTheLoginWindowIsCalled) {
  StartClient(kClientLoginWindowTitle);
  CUpdateUIApp first(identity_);
  ASSERT_TRUE(first.CheckSingleInstance());
  CUpdateUIApp second(identity_);
  EXPECT_FALSE(second.CheckSingleInstance());
  EXPECT_EQ(WaitForLine(log_, std::string("message 2034 ").append(kClientLoginWindowTitle)), 1);
}

TEST_F(SingleInstanceTest, TwoRunningCopiesWithoutTheMutexStillKeepAThirdOut) {
  // Two sleeping programs under the launcher's name, with no object having been accepted before,
  // leave the count of processes as the only ground for refusing.
  for (const char* folder : {"one", "two"}) {
    platform::StartProgram(launcher_testing::InstallProgram(home_.root() / folder, identity_.image_name), {"60"});
  }
  {
    // This object is gone at the end of the block, so nothing it holds can decide about the next
    // one.
    CUpdateUIApp third(identity_);
    EXPECT_FALSE(third.CheckSingleInstance());
  }
  // One copy is left, and one is accepted: a running launcher finds itself in the count, so only
  // two or more mean that another copy runs.
  platform::EndProcessesByImageName(identity_.image_name, home_.root() / "two");
  CUpdateUIApp second(identity_);
  EXPECT_TRUE(second.CheckSingleInstance());
}

// The program runs under a name of this test's own: it counts the copies of
// itself by its executable's name, and other tests run programs named as the
// installed launcher.
TEST(WakestoneTest, TheProgramStartsTheClientInstallsTheUpdateAndRegistersForLogOn) {
  testing_support::TestHome home;
  std::filesystem::path folder = home.root() / "client";
  std::filesystem::create_directories(folder);
  const std::string launcher_name = "Wakestone-" + std::to_string(::getpid());
  std::filesystem::copy_file(WAKESTONE_PROGRAM, folder / launcher_name);
  std::filesystem::copy_file(GANTRIX_STANDIN, folder / kClientImageName);
  browser_testing::LocalServer server;
  server.Page("/home", "home");
  // The fileMd5 in the list describes the body served for /readme.txt below, so the two must be
  // changed together.
  server.http().Get("/list.xml", [](const httplib::Request&, httplib::Response& response) {
    response.set_content(
        "<files>\r\n  <file><name>readme.txt</name><downloadUrl>/readme.txt</downloadUrl><dir>\\</dir>"
        "<fileMd5>5d41402abc4b2a76b9719d911017c592</fileMd5><type></type></file>\r\n</files>\r\n",
        "text/xml");
  });
  server.http().Get("/readme.txt", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("hello", "text/plain");
  });
  server.Start();
  testing_support::WriteFileBytes(folder / "cfg.ini", "[upd]\nsrv=" + server.Url("").substr(7) +
                                                          "\nxml=/list.xml\n[page]\nKestrin=" + server.Url("/home") +
                                                          "\n");
  std::filesystem::path log = home.root() / "client.log";
  ScopedEnvironment log_setting("GANTRIX_LOG", log.string());

  // Two programs under the installed launcher's name, as other tests run
  // them, would keep out a copy that counted that name.
  std::filesystem::path others = home.root() / "others";
  for (const char* other : {"one", "two"})
    platform::StartProgram(launcher_testing::InstallProgram(others / other, "Wakestone"), {"60"});

  pid_t wakestone = platform::StartProgram(folder / launcher_name);
  ASSERT_GT(wakestone, 0);
  EXPECT_TRUE(launcher_testing::WaitForFile(folder / "readme.txt"));
  EXPECT_GE(WaitForLine(log, "started"), 1);
  std::filesystem::path autostart = home.config() / "autostart" / "Kestrin.desktop";
  EXPECT_TRUE(launcher_testing::WaitForFile(autostart));
  EXPECT_EQ(testing_support::ReadFileBytes(folder / "readme.txt"), "hello");
  // The entry must name this very copy, with the process id in its file name, not the usual
  // launcher name.
  EXPECT_NE(testing_support::ReadFileBytes(autostart).find("\nExec=\"" + (folder / launcher_name).string() + "\"\n"),
            std::string::npos);

  ::kill(wakestone, SIGKILL);
  ::waitpid(wakestone, nullptr, 0);
  // A client the watchdog was starting may still carry the launcher's name
  // and take the client's only after the first pass: end both until two
  // passes in a row find nothing, so no stand-in outlives the test.
  for (int quiet = 0, pass = 0; quiet < 2 && pass < 100; ++pass) {
    // The sum covers both names, so a pass counts as quiet only when neither was found.
    int ended = platform::EndProcessesByImageName(launcher_name, folder) +
                platform::EndProcessesByImageName(kClientImageName, folder);
    // Any find starts the count again: passes that end 1, 0, 1, 0 and 0 programs stop after the
    // fifth.
    quiet = ended == 0 ? quiet + 1 : 0;
    // Gives a child that is just being started time to take the client's name. A hundred passes
    // bound the pauses at about five seconds.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // These carry the plain name and live in another folder, so the loop above does not reach them.
  platform::EndProcessesByImageName("Wakestone", others);
  while (::waitpid(-1, nullptr, WNOHANG) > 0) {
  }
}

}  // namespace
}  // namespace launcher
