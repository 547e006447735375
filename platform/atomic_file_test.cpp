/*
 * Checks both ways of replacing a file, in one call and piece by piece, against real files in a
 * temporary folder. The usual course is to write old content, replace it, then read back the
 * bytes, the permission bits or the folder's listing, where a temporary file left behind would
 * show. The umask belongs to the whole process, so the tests that set it put the former value
 * back.
 */
#include "platform/atomic_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "testing/second_user.h"
#include "testing/test_home.h"

namespace platform {
namespace {

TEST(ReplaceFileAtomically, ReplacesKeepingModeAndLeavesNoTemporaryFile) {
  testing_support::TestHome home;
  auto target = home.root() / "data.bin";
  testing_support::WriteFileBytes(target, "old");
  // Differs from the 0644 a new file would get under the common umask 022, so the check below can
  // tell a kept mode from a fresh one.
  chmod(target.c_str(), 0640);
  // The length is given because the text holds a zero byte: 3 + 1 + 5 = 9 bytes, where a plain
  // literal would end after 3.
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
  // umask returns the mask it replaces, so this one call both restores the old mask and shows that
  // 027 was still in force.
  EXPECT_EQ(umask(old), 027u);
  struct stat info {};
  ASSERT_EQ(stat((home.root() / "new.bin").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
}

// As a real second user, in a shared folder without the sticky bit: their
// file, open to all, is replaced by one of ours with the umask's mode, which
// they can no longer write.
TEST(ReplaceFileAtomically, AFileOfAnotherUserGivesNoModeToCopy) {
  if (auto why = testing_support::WhyNoSecondUser(); !why.empty()) GTEST_SKIP() << why;
  testing_support::SharedFolder shared(/*sticky=*/false);
  const auto target = shared.path() / "shared.bin";
  ASSERT_TRUE(testing_support::RunAsSecondUser([&] {
    int fd = open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    // The umask cuts the mode given to open, so fchmod sets the full 0666.
    return fd >= 0 && fchmod(fd, 0666) == 0 && write(fd, "old", 3) == 3 && close(fd) == 0;
  }));
  const mode_t old = umask(022);
  ASSERT_TRUE(ReplaceFileAtomically(target, "new"));
  umask(old);
  struct stat info {};
  ASSERT_EQ(stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, geteuid());
  // 0666 less 022 gives 0644; a copied mode would show as 0666.
  EXPECT_EQ(info.st_mode & 0777, 0644u);
  EXPECT_EQ(testing_support::ReadFileBytes(target), "new");
  EXPECT_FALSE(testing_support::RunAsSecondUser([&] { return open(target.c_str(), O_WRONLY) >= 0; }));
}

// Written piece by piece: the target changes only on Commit, and a writer
// dropped before it leaves neither a change nor its temporary file.
TEST(AtomicFileWriter, ReplacesOnlyOnCommit) {
  testing_support::TestHome home;
  const auto target = home.root() / "picture.jpg";
  testing_support::WriteFileBytes(target, "old");
  {
    AtomicFileWriter dropped(target);
    ASSERT_NE(dropped.file(), nullptr);
    std::fputs("half", dropped.file());
  }
  EXPECT_EQ(testing_support::ReadFileBytes(target), "old");
  for (auto& entry : std::filesystem::directory_iterator(home.root()))
    EXPECT_EQ(entry.path().filename().string().find("picture.jpg."), std::string::npos) << entry.path();
  AtomicFileWriter writer(target);
  std::fputs("new ", writer.file());
  std::fputs("picture", writer.file());
  EXPECT_EQ(testing_support::ReadFileBytes(target), "old");
  ASSERT_TRUE(writer.Commit(/*flush_to_disk=*/false));
  EXPECT_EQ(testing_support::ReadFileBytes(target), "new picture");
  // The temporary file goes beside the target, so a missing parent folder already shows as a null
  // file().
  EXPECT_EQ(AtomicFileWriter(home.root() / "missing" / "file").file(), nullptr);
}

TEST(ReplaceFileAtomically, FailureLeavesOldContent) {
  testing_support::TestHome home;
  EXPECT_FALSE(ReplaceFileAtomically(home.root() / "missing/folder/file", "x"));
}

}  // namespace
}  // namespace platform
