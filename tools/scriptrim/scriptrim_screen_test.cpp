/*
 * Drives the minifier's dialog through its own buttons: the tests queue scripts with the browse
 * button, press start, and compare the log, the written file and, in the first test, the progress
 * bar. The fixture answers the file chooser from a prepared list and records what would be handed
 * to the shell, so a test decides what is chosen and sees what is opened. The worker reports back
 * through the window thread, so each click is followed by running the dialog until a condition
 * holds. The last test does without the fixture: it starts the program as a child process and
 * looks for its window from outside.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "testing/child_process.h"
#include "testing/test_home.h"
#include "tools/common/tool_file_chooser.h"
#include "tools/common/tool_language_test_support.h"
#include "tools/common/tool_screen_test_support.h"
#include "tools/common/tool_shell.h"
#include "tools/scriptrim/scriptrim_dialog.h"

namespace scriptrim {
namespace {

namespace fs = std::filesystem;

class ScriptrimScreenTest : public testing::Test {
 protected:
  // Both hooks capture this fixture, so the destructor must take them out again before `answers`
  // and `shell` are gone.
  ScriptrimScreenTest() {
    tools::SetFileChooserHookForTesting([this](GtkFileChooserAction) -> std::optional<std::string> {
      // Each choice uses up one answer from the front, so the number left tells a test how many
      // choices were made. With none left the chooser returns no path.
      if (answers.empty()) return std::nullopt;
      std::string next = answers.front();
      answers.erase(answers.begin());
      return next;
    });
    tools::SetShellHookForTesting(
        [this](std::string_view action, const std::string& path) { shell.push_back(std::string(action) + " " + path); });
    // 31 bytes: 20 for the first line with its comment and newline, 11 for the second.
    testing_support::WriteFileBytes(folder_ / "a.js", "var a = 1;   // one\nvar b = 2;\n");
    // The quote is never closed, which is what makes this script fail with error code -1.
    testing_support::WriteFileBytes(folder_ / "b.js", "var s = 'never closed;\n");
  }
  ~ScriptrimScreenTest() override {
    tools::SetFileChooserHookForTesting({});
    tools::SetShellHookForTesting({});
  }

  void ClickAndRunUntil(CminifyjsDlg& dialog, GtkWidget* button, std::function<bool()> done, std::string screenshot = "") {
    tools_screen::ClickAndRunUntil(dialog.frame(), button, std::move(done), std::move(screenshot));
  }

  std::string At(const char* name) const { return (folder_ / name).string(); }

  testing_support::TestHome home_;
  // Built from `home_`, so it must stay declared after it.
  fs::path folder_ = home_.root() / "scripts";
  std::vector<std::string> answers;
  std::vector<std::string> shell;
};

TEST_F(ScriptrimScreenTest, ChosenScriptsAreMinifiedWithTheirLog) {
  // Setting 1 selects English and 0 Chinese. It is made before the dialog, which takes its texts
  // in the language then in force.
  tools::ScopedToolLanguageSetting english(home_.root(), 1);
  CminifyjsDlg dialog;
  EXPECT_EQ(platform::FindWindow("", "Scriptrim"), dialog.frame().handle());
  answers = {At("a.js"), At("b.js")};
  // One answer left means that the first choice was made; the second click then takes the other,
  // and the path field shows the last one chosen.
  ClickAndRunUntil(dialog, dialog.browse_button(), [&] { return answers.size() == 1; });
  ClickAndRunUntil(dialog, dialog.browse_button(), [&] { return answers.empty(); });
  EXPECT_EQ(gtk_entry_get_text(dialog.path_field()), At("b.js"));

  bool second_start_seen = false;
  tools_screen::AfterEachClick(dialog.start_button(), [&] {
    // Recorded before the second start is tried, to prove that the attempt really fell into a
    // running conversion. Had it been accepted, the log would hold more than the seven lines
    // expected below.
    second_start_seen = dialog.running();
    dialog.OnBnClickedStart();  // refused: one run at a time
  });
  // `running()` is false before a run as well as after it, so the full progress bar is needed too.
  ClickAndRunUntil(
      dialog, dialog.start_button(),
      [&] { return !dialog.running() && gtk_progress_bar_get_fraction(dialog.progress_bar()) == 1.0; },
      "scriptrim.png");
  EXPECT_TRUE(second_start_seen);
  const std::vector<std::string> lines = dialog.log().Lines();
  // A converted script leaves four lines and a failed one three, each group ending in an empty
  // line. The failure of b.js comes after the finished a.js and leaves its result alone.
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "Start Conversion:" + At("a.js"),
                       "Conversion Success!source size:31 bytes, the converted size:18 bytes, save:13 bytes",
                       "Conversion is complete:" + At("a_minify.js"), "", "Start Conversion:" + At("b.js"),
                       "Conversion failed, error code:-1", ""}));
  // 18 bytes: the leading line break takes 2 and each statement 8, so 31 - 18 gives the 13 saved.
  EXPECT_EQ(testing_support::ReadFileBytes(folder_ / "a_minify.js"), "\r\nvar a=1;var b=2;");

  // A double-click opens the script a line names as text.
  dialog.OnLbnDblclkLog(lines[2]);
  dialog.OnLbnDblclkLog(lines[1]);  // names no file
  EXPECT_EQ(shell, std::vector<std::string>{"text " + At("a_minify.js")});

  // Start with nothing queued only fills the progress bar.
  ClickAndRunUntil(dialog, dialog.start_button(), [&] {
    return !dialog.running() && gtk_progress_bar_get_fraction(dialog.progress_bar()) == 1.0;
  });
  // An empty queue adds no line, not even an empty one.
  EXPECT_EQ(dialog.log().Lines().size(), lines.size());
}

// A named pipe chosen as a script fails at once; the worker goes on to the
// next script, whose template literal keeps its "//".
TEST_F(ScriptrimScreenTest, APipeFailsAndTheScriptsAfterItStillRun) {
  tools::ScopedToolLanguageSetting english(home_.root(), 1);
  // The pipe has no writer, so a worker that opened it for plain blocking reading would hang here
  // and the wait below would not end.
  ASSERT_EQ(mkfifo(At("pipe.js").c_str(), 0600), 0);
  const std::string source = "var url = `http://example.com/${base}`;\nconsole.log(url);\n";
  const std::string minified = "\r\nvar url=`http://example.com/${base}`;console.log(url);";
  testing_support::WriteFileBytes(folder_ / "t.js", source);
  CminifyjsDlg dialog;
  answers = {At("pipe.js"), At("t.js")};
  ClickAndRunUntil(dialog, dialog.browse_button(), [&] { return answers.size() == 1; });
  ClickAndRunUntil(dialog, dialog.browse_button(), [&] { return answers.empty(); });
  // Seven lines are three for the failed pipe and four for the converted script, so the wait
  // covers both.
  ClickAndRunUntil(
      dialog, dialog.start_button(), [&] { return !dialog.running() && dialog.log().Lines().size() == 7; },
      "scriptrim_pipe_and_template.png");
  const std::string sizes = "Conversion Success!source size:" + std::to_string(source.size()) +
                            " bytes, the converted size:" + std::to_string(minified.size()) +
                            " bytes, save:" + std::to_string(source.size() - minified.size()) + " bytes";
  EXPECT_EQ(dialog.log().Lines(),
            (std::vector<std::string>{"Start Conversion:" + At("pipe.js"), "Conversion failed, error code:-1",
                                      "", "Start Conversion:" + At("t.js"), sizes,
                                      "Conversion is complete:" + At("t_minify.js"), ""}));
  EXPECT_EQ(testing_support::ReadFileBytes(folder_ / "t_minify.js"), minified);
}

TEST_F(ScriptrimScreenTest, WritesItsLogInChinese) {
  tools::ScopedToolLanguageSetting chinese(home_.root(), 0);
  CminifyjsDlg dialog;
  EXPECT_EQ(platform::FindWindow("", "衡岚 Js压缩"), dialog.frame().handle());
  answers = {At("a.js")};
  ClickAndRunUntil(dialog, dialog.browse_button(), [&] { return answers.empty(); });
  // Four lines make up one converted script.
  ClickAndRunUntil(dialog, dialog.start_button(), [&] { return !dialog.running() && dialog.log().Lines().size() == 4; });
  EXPECT_EQ(dialog.log().Lines(),
            (std::vector<std::string>{"开始转换:" + At("a.js"), "转换成功:源大小：31 bytes,转换后大小：18 bytes,节省：13 bytes",
                                      "转换完毕:" + At("a_minify.js"), ""}));
}

TEST(ScriptrimProgram, IsFoundByItsChineseCaption) {
  // Declared before the child process, so that it is destroyed after it.
  testing_support::TestHome home;
  testing_support::ChildProcess program(SCRIPTRIM_PROGRAM, {});
  ASSERT_TRUE(program.started());
  const platform::WindowHandle window = tools_screen::FindOtherProgramsWindow("衡岚 Js压缩");
  EXPECT_NE(window, 0u);
  EXPECT_TRUE(platform::BringWindowToFront(window));
}

}  // namespace
}  // namespace scriptrim
