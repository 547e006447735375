// The outside programs the main window starts, with the stand-ins of the
// recorder and the updater linked into a program folder of the test's own
// (in its private temporary folder): the recorder hands a script back to a
// real main window, the updater is started with its exact command line
// from the program folder, a shown updater window is raised instead of a
// second start, and every failure says so. Window titles live in the
// test's private runtime folder, so no other test's updater is ever seen.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/ferrolux.h"
#include "app/outside_program_environment.h"
#include "app/outside_programs.h"
#include "app/pane_states.h"
#include "app/script_pane_part.h"
#include "browser/testing/browser_fixture.h"
#include "kit/on_screen/screen_fixture.h"
#include "kit/tree_node_ui.h"
#include "kit/tree_view_ui.h"
#include "platform/folders.h"
#include "platform/window_directory.h"
#include "testing/child_process.h"
#include "testing/test_home.h"

namespace app {
namespace {

namespace fs = std::filesystem;

// Sets an environment variable for the life of the object; the programs
// the test starts inherit it.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const std::string& value) : name_(name) { ::setenv(name, value.c_str(), 1); }
  ~ScopedVariable() { ::unsetenv(name_); }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* name_;
};

// Another process gives no event to wait on: the shared wait looks again
// every few milliseconds.
using browser_testing::RunMainLoopUntil;

struct Box {
  DuiLib::HWND owner;
  std::string text;
  std::string caption;
  unsigned flags;
};

// A program folder of the test's own holding links to the stand-ins, a
// journal for each, and the boxes the starts show.
class OutsideProgramsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::remove_all(root_);
    fs::create_directories(folder_ / "tools");
    fs::create_symlink(RECORDER_PROGRAM, folder_ / kRecorderProgram);
    fs::create_symlink(UPDATER_PROGRAM, folder_ / kUpdaterProgram);
  }

  std::string Journal(const fs::path& file) const { return testing_support::ReadFileBytes(file); }
  bool JournalHolds(const fs::path& file, const std::string& text) const {
    return Journal(file).find(text) != std::string::npos;
  }

  const fs::path root_ = platform::PrivateTempFolder() / "outside_programs";
  const fs::path folder_ = root_ / "program";
  const fs::path updater_journal_ = root_ / "renewbay.log";
  const fs::path recorder_journal_ = root_ / "recorder.log";
  ScopedVariable updater_log_{"RENEWBAY_LOG", updater_journal_.string()};
  ScopedVariable recorder_log_{"KESTRIN_RECORDER_LOG", recorder_journal_.string()};
  fs::path program_folder_ = folder_;
  std::vector<Box> boxes_;
  OutsideProgramEnvironment environment_{[this] { return program_folder_; },
                                         [this](DuiLib::HWND owner, std::string_view text, std::string_view caption,
                                                unsigned flags) {
                                           boxes_.push_back({owner, std::string(text), std::string(caption), flags});
                                           return 1;
                                         }};
};

// One of the starts, and the text that shows what it did.
struct StartCase {
  const char* name;
  void (*start)(DuiLib::HWND);
  const char* text;
};

// The current folder is made to hold a "Renewbay" of its own, which must
// never be the one started.
class CurrentFolder {
 public:
  explicit CurrentFolder(const fs::path& folder) : previous_(fs::current_path()) {
    fs::create_directories(folder);
    fs::create_symlink(UPDATER_PROGRAM, folder / kUpdaterProgram);
    fs::current_path(folder);
  }
  ~CurrentFolder() { fs::current_path(previous_); }

 private:
  fs::path previous_;
};

TEST_F(OutsideProgramsTest, TheUpdaterGetsItsExactCommandLineFromTheProgramFolder) {
  CurrentFolder elsewhere(root_ / "current");
  const StartCase cases[] = {
      {"program update", StartUpdater, "-xml<KVupdate.xml>"},
      {"address-library update", StartIpLibUpdate, "-xml<iplib.xml>"},
  };
  for (const StartCase& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(updater_journal_);
    c.start(0);
    const std::string expected =
        "program " + (folder_ / kUpdaterProgram).string() + "\nargument /active\nargument " + c.text + "\n";
    EXPECT_TRUE(RunMainLoopUntil([&] { return Journal(updater_journal_) == expected; }))
        << Journal(updater_journal_);
  }
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(OutsideProgramsTest, AShownUpdaterWindowIsRaisedInsteadOfASecondStart) {
  testing_support::ChildProcess shown(folder_ / kUpdaterProgram, {{"/active"}, {{"RENEWBAY_WINDOW", "1"}}, -1});
  ASSERT_TRUE(shown.started());
  ASSERT_TRUE(RunMainLoopUntil([&] { return JournalHolds(updater_journal_, "shown\n"); }));

  // The window is raised on its own thread's time.
  StartUpdater(0);
  const std::string raised =
      "program " + (folder_ / kUpdaterProgram).string() + "\nargument /active\nshown\nfront\n";
  EXPECT_TRUE(RunMainLoopUntil([&] { return Journal(updater_journal_) == raised; })) << Journal(updater_journal_);
  // The address-library update looks for no window: it starts a second copy.
  StartIpLibUpdate(0);
  EXPECT_TRUE(RunMainLoopUntil([&] { return JournalHolds(updater_journal_, "argument -xml<iplib.xml>\n"); }));
  EXPECT_FALSE(JournalHolds(updater_journal_, "KVupdate")) << "the program update started a second copy";
  EXPECT_TRUE(boxes_.empty());

  // Closing the window ends the shown copy.
  ASSERT_TRUE(platform::PostMessageToWindow(platform::FindWindow("", kUpdaterWindowTitle), 0x0010));
  const testing_support::ChildExit exit = shown.Wait();
  EXPECT_EQ(exit.exit_code, 0) << exit.errors;
  EXPECT_TRUE(JournalHolds(updater_journal_, "closed\n"));
  EXPECT_EQ(platform::FindWindow("", kUpdaterWindowTitle), 0u);
}

TEST_F(OutsideProgramsTest, EachStartThatFailsShowsItsBox) {
  const StartCase cases[] = {
      {"recorder", StartRecorder, "打开录制器失败！"},
      {"program update", StartUpdater, "打开更新程序失败！"},
      {"address-library update", StartIpLibUpdate, "打开更新程序失败"},
  };
  const fs::path empty_folder = root_ / "empty";
  fs::create_directories(empty_folder);
  // No program folder at all, and a program folder without the programs
  // (while the current folder holds an updater).
  CurrentFolder elsewhere(root_ / "current");
  for (const fs::path& folder : {fs::path(), empty_folder}) {
    program_folder_ = folder;
    for (const StartCase& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " in \"" + folder.string() + "\"");
      boxes_.clear();
      c.start(4242);
      ASSERT_EQ(boxes_.size(), 1u);
      EXPECT_EQ(boxes_[0].owner, 4242u);
      EXPECT_EQ(boxes_[0].text, c.text);
      EXPECT_EQ(boxes_[0].caption, "衡岚页面分析专家");
      EXPECT_EQ(boxes_[0].flags, 0x10u);
    }
  }
  EXPECT_FALSE(fs::exists(updater_journal_)) << "an updater was started after all";
  EXPECT_FALSE(fs::exists(recorder_journal_));
}

// A main window whose controls the test reads.
class OutsideProgramsFerrolux : public CFerrolux {
 public:
  using CFerrolux::CFerrolux;
  DuiLib::CPaintManagerUI& manager() { return m_PaintManager; }
};

// The real main window with its script pane, reachable by other processes
// of the user through the window directory.
class RecorderRoundTripTest : public OutsideProgramsTest {
 protected:
  void SetUp() override {
    OutsideProgramsTest::SetUp();
    ASSERT_TRUE(platform::StartWindowDirectory());
    MainWindowParts parts;
    parts.script_pane = [](DuiLib::CPaintManagerUI* manager, CFerrolux* window) {
      return std::make_unique<ScriptPanePart>(manager, window);
    };
    parts.data_pane_state = [](DuiLib::CPaintManagerUI* manager) { return MakeDataPaneStatePart(manager); };
    frame_ = std::make_unique<OutsideProgramsFerrolux>(nullptr, std::move(parts));
    ASSERT_TRUE(frame_->CreateMainWindow());
    kit_screen::Settle();
  }
  void TearDown() override {
    frame_.reset();
    kit_screen::Settle();
    platform::StopWindowDirectory();
  }

  std::vector<std::string> TreeRows() {
    std::vector<std::string> rows;
    auto* tree = dynamic_cast<DuiLib::CTreeViewUI*>(frame_->manager().FindControl("ScriptTree"));
    for (int i = 0; tree != nullptr && i < tree->GetCount(); ++i) {
      auto* node = static_cast<DuiLib::CTreeNodeUI*>(tree->GetItemAt(i)->GetInterface("TreeNode"));
      rows.push_back(std::string(2 * node->GetTreeLevel(), ' ') + node->GetItemText());
    }
    return rows;
  }

  // Starts the recorder from the main window and waits until it has sent
  // its path (the window has handled it by then).
  void RecordThroughTheMainWindow() {
    fs::remove(recorder_journal_);
    StartRecorder(frame_->GetHWND());
    ASSERT_TRUE(RunMainLoopUntil([&] { return JournalHolds(recorder_journal_, "\nsent "); }))
        << Journal(recorder_journal_);
  }

  std::unique_ptr<OutsideProgramsFerrolux> frame_;
};

TEST_F(RecorderRoundTripTest, TheRecordersScriptOpensInTheScriptPane) {
  const fs::path saved = root_ / "录制结果" / "首页.ksx";
  ScopedVariable save_as("KESTRIN_RECORDER_SAVE_AS", saved.string());
  ASSERT_TRUE(TreeRows().empty());
  RecordThroughTheMainWindow();
  EXPECT_EQ(Journal(recorder_journal_), "program " + (folder_ / kRecorderProgram).string() +
                                            "\nargument -ByFerrolux\nargument -H\nargument " +
                                            std::to_string(frame_->GetHWND()) + "\nsent " + saved.string() + "\n");
  const std::vector<std::string> rows = TreeRows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], " 脚本");
  EXPECT_NE(rows[1].find("步骤_1::录制"), std::string::npos) << rows[1];
  EXPECT_NE(rows[2].find("Navigate"), std::string::npos) << rows[2];
  EXPECT_TRUE(boxes_.empty());
  kit_screen::Settle();
  kit_screen::KeepScreenshot(frame_->GetWindowRect(), "recorder-round-trip.png");
}

TEST_F(RecorderRoundTripTest, AnEmptyOrMissingPathChangesNothing) {
  RecordThroughTheMainWindow();
  const std::vector<std::string> before = TreeRows();
  const script_manager::ScriptDocument* document = frame_->script_manager().GetScriptDocument();
  ASSERT_FALSE(before.empty());
  for (const std::string& path : {std::string(), (root_ / "missing.ksx").string()}) {
    SCOPED_TRACE("\"" + path + "\"");
    ScopedVariable send("KESTRIN_RECORDER_SEND", path);
    RecordThroughTheMainWindow();
    EXPECT_TRUE(JournalHolds(recorder_journal_, "\nsent " + path + "\n"));
    EXPECT_EQ(TreeRows(), before);
    EXPECT_EQ(frame_->script_manager().GetScriptDocument(), document);
  }
  EXPECT_TRUE(boxes_.empty());
}

}  // namespace
}  // namespace app
