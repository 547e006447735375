#include "capture/milestone_picture_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/folders.h"
#include "testing/child_process.h"
#include "testing/test_home.h"

namespace capture {
namespace {

std::filesystem::path FolderPrinted(const testing_support::ChildExit& run) {
  std::string text = run.output;
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

// Runs of the program (a child each) in a temporary folder of their own:
// each picture folder goes when its run ends, or, when the run died, when
// the next run starts; nothing else is touched.
TEST(MilestonePictureFolder, GoesAtExitOrWithTheNextRunWhenItsRunDied) {
  testing_support::TestHome home;
  const std::filesystem::path base = home.root() / "tmp";
  std::filesystem::create_directories(base);
  const auto child = platform::ProgramFolder() / "picture_folder_child";
  const testing_support::ChildOptions in_base{{}, {{"TMPDIR", base.string()}}, -1};
  testing_support::ChildOptions dying = in_base;
  dying.arguments = {"die"};

  const auto dead = testing_support::RunChild(child, dying);
  ASSERT_EQ(dead.exit_code, 3) << dead.errors;
  const std::filesystem::path dead_folder = FolderPrinted(dead);
  ASSERT_TRUE(std::filesystem::exists(dead_folder / "Kestrn_tmpImage_1.jpg")) << dead_folder;
  struct stat info {};
  ASSERT_EQ(stat(dead_folder.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  // Named like a dead run's folder but a link; a live run's folder; another name.
  const std::string dead_run = dead_folder.filename().string().substr(0, dead_folder.filename().string().size() - 6);
  const std::filesystem::path victim = home.root() / "victim";
  std::filesystem::create_directories(victim);
  testing_support::WriteFileBytes(victim / "keep", "keep");
  std::filesystem::create_directory_symlink(victim, base / (dead_run + "linked"));
  const std::filesystem::path live = base / ("Kestrin-pictures-" + std::to_string(getpid()) + "-abcdef");
  std::filesystem::create_directories(live);
  std::filesystem::create_directories(base / "Kestrin-other");

  const auto run = testing_support::RunChild(child, in_base);
  ASSERT_EQ(run.exit_code, 0) << run.errors;
  EXPECT_FALSE(std::filesystem::exists(dead_folder));
  EXPECT_FALSE(FolderPrinted(run).empty());
  EXPECT_FALSE(std::filesystem::exists(FolderPrinted(run)));
  EXPECT_TRUE(std::filesystem::is_symlink(base / (dead_run + "linked")));
  EXPECT_EQ(testing_support::ReadFileBytes(victim / "keep"), "keep");
  EXPECT_TRUE(std::filesystem::exists(live));
  EXPECT_TRUE(std::filesystem::exists(base / "Kestrin-other"));
}

}  // namespace
}  // namespace capture
