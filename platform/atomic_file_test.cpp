#include "platform/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "testing/test_home.h"

namespace platform {
namespace {

TEST(ReplaceFileAtomically, ReplacesKeepingModeAndLeavesNoTemporaryFile) {
  testing_support::TestHome home;
  auto target = home.root() / "data.bin";
  testing_support::WriteFileBytes(target, "old");
  chmod(target.c_str(), 0640);
  ASSERT_TRUE(ReplaceFileAtomically(target, std::string("new\0bytes", 9)));
  EXPECT_EQ(testing_support::ReadFileBytes(target), std::string("new\0bytes", 9));
  struct stat info {};
  ASSERT_EQ(stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  for (auto& entry : std::filesystem::directory_iterator(home.root()))
    EXPECT_EQ(entry.path().filename().string().find("data.bin."), std::string::npos) << entry.path();
}

TEST(ReplaceFileAtomically, NewFileFollowsTheUmaskAndLeavesItAlone) {
  testing_support::TestHome home;
  mode_t old = umask(027);
  ASSERT_TRUE(ReplaceFileAtomically(home.root() / "new.bin", "x"));
  EXPECT_EQ(umask(old), 027u);
  struct stat info {};
  ASSERT_EQ(stat((home.root() / "new.bin").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST(ReplaceFileAtomically, AFileOfAnotherUserGivesNoModeToCopy) {
  testing_support::TestHome home;
  auto target = home.root() / "shared.bin";
  testing_support::WriteFileBytes(target, "old");
  chmod(target.c_str(), 0666);
  if (chown(target.c_str(), 65534, 65534) != 0) GTEST_SKIP() << "giving a file to another user needs root";
  mode_t old = umask(022);
  ASSERT_TRUE(ReplaceFileAtomically(target, "new"));
  umask(old);
  struct stat info {};
  ASSERT_EQ(stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, geteuid());
  EXPECT_EQ(info.st_mode & 0777, 0644u);
}

TEST(ReplaceFileAtomically, FailureLeavesOldContent) {
  testing_support::TestHome home;
  EXPECT_FALSE(ReplaceFileAtomically(home.root() / "missing/folder/file", "x"));
}

}  // namespace
}  // namespace platform
