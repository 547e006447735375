/*
 * Checks how the settings are read from a real file and how they steer the interface language. The
 * fixture moves the process into a temporary directory, the tests write config/config.ini there
 * and call LoadToolSettings, then look at the process-wide record. Both the current directory and
 * that record outlive a test, so TearDown has to put them back.
 */
#include "tools/common/tool_settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "testing/test_home.h"
#include "tools/common/tool_language.h"

namespace tools {
namespace {

// Runs the test inside a fresh current directory, as a tool started by the
// main program inherits one.
class InCurrentDirectory : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(home_.root());
  }
  // The old directory comes back first, because LoadToolSettings looks below whatever directory is
  // current; in the other order it would read the test's own file again.
  void TearDown() override {
    std::filesystem::current_path(previous_);
    LoadToolSettings();  // back to defaults for the tests that follow
  }
  void WriteConfig(const std::string& text) {
    testing_support::WriteFileBytes(home_.root() / "config" / "config.ini", text);
  }

  testing_support::TestHome home_;
  std::filesystem::path previous_;
};

// Rows 0 and 8 scan with ">" and row 3 with "<", so both directions of the default texts are
// covered.
TEST_F(InCurrentDirectory, WithoutAConfigFolderEveryValueIsItsDefaultAndNothingIsCreated) {
  LoadToolSettings();
  const ToolSettings& settings = GetToolSettings();
  EXPECT_EQ(settings.language, 0);
  EXPECT_EQ(settings.timeout, 60);
  EXPECT_EQ(settings.popupwindow, 1);
  EXPECT_EQ(settings.errorwindow, 1);
  EXPECT_EQ(settings.activex, 0);
  for (int weight : settings.rule_weights) EXPECT_EQ(weight, 10);
  EXPECT_EQ(settings.thresholds[0].values, (std::array<uint32_t, 6>{100, 80, 60, 30, 0, 5}));
  EXPECT_EQ(settings.thresholds[3].values, (std::array<uint32_t, 6>{80, 120, 150, 200, 1000, 5}));
  EXPECT_EQ(settings.thresholds[8].values, (std::array<uint32_t, 6>{90, 80, 60, 40, 0, 40}));
  EXPECT_FALSE(std::filesystem::exists(home_.root() / "config"));
}

TEST_F(InCurrentDirectory, ReadsTheKeysOfTheMainProgramsFileBelowTheCurrentDirectory) {
  // The capitals in "General" and "Language" and the CRLF line ends are deliberate: keys must
  // match regardless of case, and no line end may stick to a value.
  WriteConfig(
      "[General]\r\nLanguage=1\r\ntimeout=abc\r\nactivex=1\r\n"
      "[pagestructweight]\r\nusecdn=-4\r\n"
      "[pageperformance]\r\ndownloadspeed=>7>8\r\naveragednstime=<1<2<3<4<5<6\r\npagestruct=<1<2\r\n");
  LoadToolSettings();
  const ToolSettings& settings = GetToolSettings();
  EXPECT_EQ(settings.language, 1);
  EXPECT_EQ(settings.timeout, 0);  // not a number reads as atoi reads it
  EXPECT_EQ(settings.activex, 1);
  // Negative weights are kept as they are, not clamped to 0 or replaced by the default 10.
  EXPECT_EQ(settings.rule_weights[8], -4);
  EXPECT_EQ(settings.rule_weights[0], 10);
  EXPECT_EQ(settings.thresholds[0].values, (std::array<uint32_t, 6>{7, 8, 0, 0, 0, 0}));
  EXPECT_EQ(settings.thresholds[4].values, (std::array<uint32_t, 6>{1, 2, 3, 4, 5, 6}));
  // The wrong direction character matches nothing of the pattern.
  EXPECT_EQ(settings.thresholds[8].values, (std::array<uint32_t, 6>{}));
}

TEST_F(InCurrentDirectory, TheLanguageSettingChoosesTheTextsOnEveryThreadThatAppliesIt) {
  static constexpr ToolString kTable[] = {{101, "About", "关于"}};
  struct Case {
    const char* file;
    const char* text;
  } cases[] = {
      {"", "关于"},
      {"[general]\nlanguage=0\n", "关于"},
      {"[general]\nlanguage=1\n", "About"},
      {"[general]\nlanguage=-3\n", "About"},
  };
  // The cases share one process, so each pass must write, load and apply again in that order; an
  // empty file gives language 0 and thus Chinese, while -3 counts as English like any value but 0.
  for (const Case& c : cases) {
    WriteConfig(c.file);
    LoadToolSettings();
    ApplyToolLanguage();
    EXPECT_EQ(LoadToolString(kTable, 101), c.text) << c.file;
    std::string on_worker;
    // The worker applies the language itself before loading a text, as StartToolWorker does for
    // the tools' real workers. The join must come before on_worker is read, since nothing else
    // orders the two threads.
    std::thread worker([&] {
      ApplyToolLanguage();
      on_worker = LoadToolString(kTable, 101);
    });
    worker.join();
    EXPECT_EQ(on_worker, c.text) << c.file;
  }
  // TearDown reloads the settings but does not apply the language, so this thread is set back by
  // hand.
  SetThreadToolLanguage(ToolLanguage::kChinese);
}

}  // namespace
}  // namespace tools
