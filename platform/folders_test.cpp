/*
 * Points the environment at temporary folders and checks where each lookup ends up. Two tests
 * occupy the usual runtime folder name in several ways, one as the same user and one as a real
 * second user, and expect a different private folder that stays the same when asked for again. The
 * environment is changed only after TestHome is set up, so that its settings do not override the
 * test's own.
 */
#include "platform/folders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>

#include <cstdlib>
#include <functional>

#include "testing/second_user.h"
#include "testing/test_home.h"

namespace platform {
namespace {

TEST(Folders, FollowTheEnvironment) {
  testing_support::TestHome home;
  EXPECT_EQ(HomeFolder(), home.home());
  EXPECT_EQ(SettingsFolder(), home.config());
  EXPECT_EQ(CommonAppDataFolder(), home.config());
  EXPECT_EQ(DocumentsFolder(), home.documents());
  EXPECT_EQ(RuntimeFolder(), home.root() / "runtime");
  setenv("XDG_STATE_HOME", (home.root() / "state").c_str(), 1);
  EXPECT_EQ(StateFolder(), home.root() / "state");

  // With the variables gone, the defaults below the home folder have to show.
  unsetenv("XDG_CONFIG_HOME");
  unsetenv("XDG_DOCUMENTS_DIR");
  unsetenv("XDG_STATE_HOME");
  EXPECT_EQ(SettingsFolder(), home.home() / ".config");
  EXPECT_EQ(StateFolder(), home.home() / ".local/state");
  EXPECT_EQ(DocumentsFolder(), home.home() / "Documents");

  // XDG_CONFIG_HOME is unset by now, so the file is looked for in ~/.config. The comment line
  // ahead of the entry shows that other lines are passed over.
  testing_support::WriteFileBytes(home.home() / ".config/user-dirs.dirs",
                                  "# comment\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
  EXPECT_EQ(DocumentsFolder(), home.home() / "Dokumente");
}

TEST(Folders, ARuntimeFolderTakenByAnotherIsReplacedByOneOfOurOwnThatStays) {
  testing_support::TestHome home;
  unsetenv("XDG_RUNTIME_DIR");
  auto usual = home.root() / "tmp" / ("Kestrin-runtime-" + std::to_string(getuid()));
  // This first call creates the folder, which is removed again so that the name is free for the
  // cases below.
  EXPECT_EQ(RuntimeFolder(), usual);
  std::filesystem::remove(usual);

  // Whatever another user left under the usual name: a file, a link to a
  // folder of theirs, an open folder.
  auto theirs = home.root() / "theirs";
  std::filesystem::create_directory(theirs);
  for (int squat = 0; squat < 3; ++squat) {
    SCOPED_TRACE(squat);
    // Removes a link itself and not the folder it points to, so theirs survives the round.
    std::filesystem::remove_all(usual);
    if (squat == 0) testing_support::WriteFileBytes(usual, "");
    if (squat == 1) std::filesystem::create_directory_symlink(theirs, usual);
    if (squat == 2) {
      std::filesystem::create_directory(usual);
      // We own this folder, so the permission bits for group and others are the sole ground for
      // refusing it.
      std::filesystem::permissions(usual, std::filesystem::perms::all);
    }
    auto runtime = RuntimeFolder();
    ASSERT_FALSE(runtime.empty());
    // From the second round on, the folder remembered in the first is expected to serve again, as
    // it is still private.
    EXPECT_NE(runtime, usual);
    struct stat info {};
    ASSERT_EQ(lstat(runtime.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 077, 0u);
    EXPECT_EQ(RuntimeFolder(), runtime);  // every later ask finds the same one
  }
}

// The same as a real second user in a shared temporary folder, with one
// more case: a folder closed to all but them, which we could enter as root
// but which is still not ours.
TEST(Folders, ARuntimeFolderTakenByAnotherUserIsNeverTakenForOurs) {
  if (auto why = testing_support::WhyNoSecondUser(); !why.empty()) GTEST_SKIP() << why;
  testing_support::TestHome home;
  testing_support::SharedFolder shared;
  // Moves the usual name into the shared folder, where the second user can get to it first.
  setenv("TMPDIR", shared.path().c_str(), 1);
  unsetenv("XDG_RUNTIME_DIR");
  const auto usual = shared.path() / ("Kestrin-runtime-" + std::to_string(getuid()));
  const auto theirs = shared.path() / "theirs";
  const struct {
    const char* what;
    // Run as the second user, so that what it makes belongs to them; false means the name could
    // not be taken and the round proves nothing.
    std::function<bool()> take;
  } squats[] = {
      {"a file", [&] { return close(creat(usual.c_str(), 0644)) == 0; }},
      {"a link to a folder of theirs",
       [&] { return mkdir(theirs.c_str(), 0700) == 0 && symlink(theirs.c_str(), usual.c_str()) == 0; }},
      {"an open folder", [&] { return mkdir(usual.c_str(), 0700) == 0 && chmod(usual.c_str(), 0777) == 0; }},
      {"a closed folder", [&] { return mkdir(usual.c_str(), 0700) == 0; }},
  };
  for (const auto& squat : squats) {
    SCOPED_TRACE(squat.what);
    // Clears what the round before left, or the next attempt to take the name would fail on an
    // existing entry.
    std::filesystem::remove_all(usual);
    std::filesystem::remove_all(theirs);
    ASSERT_TRUE(testing_support::RunAsSecondUser(squat.take));
    const auto runtime = RuntimeFolder();
    ASSERT_FALSE(runtime.empty());
    EXPECT_NE(runtime, usual);
    struct stat info {};
    // lstat rather than stat, so that a link handed back as the folder would be noticed.
    ASSERT_EQ(lstat(runtime.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    // The closed folder has mode 0700 just like ours, so the owner is what tells them apart.
    EXPECT_EQ(info.st_uid, getuid());
    EXPECT_EQ(info.st_mode & 077, 0u);
    EXPECT_EQ(RuntimeFolder(), runtime);
  }
}

TEST(Folders, PrivateTempFolderIsOursAndStable) {
  testing_support::TestHome home;
  auto folder = PrivateTempFolder();
  ASSERT_FALSE(folder.empty());
  // mkdtemp fills in the last part of the name only, so the parent is the temporary folder itself.
  EXPECT_EQ(folder.parent_path(), home.root() / "tmp");
  struct stat info {};
  ASSERT_EQ(stat(folder.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_EQ(PrivateTempFolder(), folder);
}

TEST(Folders, ProgramFolderIsTheExecutablesFolder) {
  // The name of the test executable is fixed here and has to change along with the build target.
  EXPECT_TRUE(std::filesystem::exists(ProgramFolder() / "platform_tests"));
  EXPECT_EQ(ProgramFile(), ProgramFolder() / "platform_tests");
}

}  // namespace
}  // namespace platform
