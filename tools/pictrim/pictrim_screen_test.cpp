/*
 * Drives the real dialog through clicks and compares its widgets, log lines, message boxes and the
 * files on disk with exact expectations. The fixture puts hooks in place of the file chooser and
 * the desktop shell, so a test sets `answer` before it clicks Browse and reads afterwards what was
 * asked for or opened. Conversions run on a worker thread, so each step clicks a button and then
 * waits for a condition that its effect makes true. The last test starts the program as a separate
 * process and looks only for its window.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "testing/child_process.h"
#include "testing/message_box_recorder.h"
#include "testing/test_home.h"
#include "tools/common/tool_file_chooser.h"
#include "tools/common/tool_language.h"
#include "tools/common/tool_language_test_support.h"
#include "tools/common/tool_screen_test_support.h"
#include "tools/common/tool_shell.h"
#include "tools/pictrim/compress_worker.h"
#include "tools/pictrim/jpeg_test_files.h"
#include "tools/pictrim/pictrim_dialog.h"

namespace pictrim {
namespace {

namespace fs = std::filesystem;

// The desktop and the chooser, answered by the test.
class PictrimScreenTest : public testing::Test {
 protected:
  // The hooks capture `this`, so they must not outlive the fixture; the destructor replaces both
  // with empty ones.
  PictrimScreenTest() {
    tools::SetFileChooserHookForTesting([this](GtkFileChooserAction action) -> std::optional<std::string> {
      asked.push_back(action);
      return answer;
    });
    tools::SetShellHookForTesting(
        [this](std::string_view action, const std::string& path) { shell.push_back(std::string(action) + " " + path); });
    for (const char* name : {"1.jpg", "2.jpg", "3.jpg"})
      testing_support::WriteFileBytes(folder_ / name, test_files::EncodeWithLibjpeg(96, 64, 3, JCS_RGB, 95));
    fs::create_directories(folder_ / "sub");  // folders are not queued
  }
  ~PictrimScreenTest() override {
    tools::SetFileChooserHookForTesting({});
    tools::SetShellHookForTesting({});
  }

  void ClickAndRunUntil(CimagecpDlg& dialog, GtkWidget* button, std::function<bool()> done, std::string screenshot = "") {
    tools_screen::ClickAndRunUntil(dialog.frame(), button, std::move(done), std::move(screenshot));
  }

  testing_support::TestHome home_;
  testing_support::MessageBoxRecorder boxes_;
  // Initialized from `home_`, so it has to be declared after it.
  fs::path folder_ = home_.root() / "pics";
  std::optional<std::string> answer;
  // Neither this list nor `shell` is cleared within a test, so waiting for "not empty" works only
  // for the first entry.
  std::vector<GtkFileChooserAction> asked;
  std::vector<std::string> shell;
};

TEST_F(PictrimScreenTest, AFolderBatchConvertsEveryFileWithProgressAndLog) {
  // Set before the dialog is built, since the caption is checked straight after construction; 1
  // gives the English texts, 0 the Chinese ones.
  tools::ScopedToolLanguageSetting english(home_.root(), 1);
  CimagecpDlg dialog;
  EXPECT_EQ(platform::FindWindow("", "Pictrim"), dialog.frame().handle());
  EXPECT_EQ(gtk_label_get_text(dialog.quality_label()), std::string("50%"));

  // Start with nothing chosen only asks for a file.
  ClickAndRunUntil(dialog, dialog.start_button(), [&] { return !boxes_.boxes().empty(); });
  // Stops the test here when there is no box, because the next line indexes the first one.
  ASSERT_EQ(boxes_.boxes().size(), 1u);
  EXPECT_EQ(boxes_.boxes()[0].text, "Please select the file!");

  // The folder mode queues the folder's files.
  gtk_combo_box_set_active(dialog.mode_box(), 1);
  answer = folder_.string();
  ClickAndRunUntil(dialog, dialog.browse_button(), [&] { return !asked.empty(); });
  EXPECT_EQ(asked, std::vector<GtkFileChooserAction>{GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER});
  // The chooser's answer has no trailing slash; the dialog adds it in folder mode, and Open later
  // passes on the same text.
  EXPECT_EQ(gtk_entry_get_text(dialog.path_field()), folder_.string() + "/");

  std::vector<std::string> percents;
  // Connected before Start so that the opening "0%" is recorded too. The unary plus turns the
  // lambda into the plain function pointer that G_CALLBACK can cast, so `percents` travels as the
  // user data instead of a capture.
  g_signal_connect(dialog.progress_label(), "notify::label", G_CALLBACK(+[](GObject* label, GParamSpec*, gpointer out) {
                     static_cast<std::vector<std::string>*>(out)->push_back(gtk_label_get_text(GTK_LABEL(label)));
                   }),
                   &percents);
  bool refused_while_running = false;
  // Runs on the window thread right after the click. The worker's reports are posted to that same
  // thread, so the batch still counts as running here however fast the worker is. The handler is
  // called directly because the disabled button would take no click.
  tools_screen::AfterEachClick(dialog.start_button(), [&] {
    refused_while_running = dialog.running() && !gtk_widget_get_sensitive(dialog.start_button());
    dialog.OnBnClickedStart();  // a second start while the batch runs
  });
  // `running()` is false before the click as well as after the batch, so the line count is what
  // tells the end from the beginning.
  ClickAndRunUntil(
      dialog, dialog.start_button(), [&] { return !dialog.running() && dialog.log().Lines().size() >= 12; },
      "pictrim.png");
  EXPECT_TRUE(refused_while_running);
  // Whole percents rounded down after each of three files: 1 * 100 / 3 = 33, 2 * 100 / 3 = 66. The
  // folder "sub" would change these steps if it were queued.
  EXPECT_EQ(percents, (std::vector<std::string>{"0%", "33%", "66%", "100%"}));
  const std::vector<std::string> lines = dialog.log().Lines();
  ASSERT_EQ(lines.size(), 12u) << "one batch only";
  for (int i = 0; i < 3; ++i) {
    const std::string name = std::to_string(i + 1);
    EXPECT_EQ(lines[4 * i], "Start conversion --- " + (folder_ / (name + ".jpg")).string());
    // `rfind` with position 0 tests for a prefix; the sizes that follow depend on the encoder and
    // are left out.
    EXPECT_EQ(lines[4 * i + 1].rfind("Successful conversion --- compression quality:50%, uncompressed size:", 0), 0u);
    EXPECT_EQ(lines[4 * i + 2], "Conversion path --- " + (folder_ / (name + "_imagecp.jpg")).string());
    EXPECT_EQ(lines[4 * i + 3], "");
    EXPECT_TRUE(fs::exists(folder_ / (name + "_imagecp.jpg")));
  }
  EXPECT_TRUE(gtk_widget_get_sensitive(dialog.start_button()));
  // The dialog keeps the path apart from the field, so Open below still finds the folder.
  EXPECT_EQ(gtk_entry_get_text(dialog.path_field()), std::string()) << "emptied once the batch is done";

  // Open shows the folder; a double-click on a line opens the path it names.
  ClickAndRunUntil(dialog, dialog.open_button(), [&] { return !shell.empty(); });
  dialog.OnLbnDblclkLog(lines[2]);
  // Must add nothing to `shell`, which the comparison of the whole list below proves.
  dialog.OnLbnDblclkLog(lines[1]);  // names no path
  EXPECT_EQ(shell, (std::vector<std::string>{"open " + folder_.string() + "/",
                                             "open " + (folder_ / "1_imagecp.jpg").string()}));
}

// The mode box is left alone, so this covers the single image mode: the chooser is asked for a
// file, and Open selects the result in its folder instead of opening the folder.
TEST_F(PictrimScreenTest, OneChosenImageInChinese) {
  tools::ScopedToolLanguageSetting chinese(home_.root(), 0);
  CimagecpDlg dialog;
  EXPECT_EQ(platform::FindWindow("", "衡岚 图片压缩"), dialog.frame().handle());
  answer = (folder_ / "2.jpg").string();
  ClickAndRunUntil(dialog, dialog.browse_button(), [&] { return !asked.empty(); });
  EXPECT_EQ(asked, std::vector<GtkFileChooserAction>{GTK_FILE_CHOOSER_ACTION_OPEN});
  gtk_range_set_value(dialog.quality_slider(), 30);
  // No waiting is needed: setting the range's value runs the slider's handler before the call
  // returns.
  EXPECT_EQ(gtk_label_get_text(dialog.quality_label()), std::string("30%"));
  ClickAndRunUntil(dialog, dialog.start_button(), [&] { return !dialog.running() && dialog.log().Lines().size() == 4; });
  const std::vector<std::string> lines = dialog.log().Lines();
  EXPECT_EQ(lines[0], "开始转换 --- " + (folder_ / "2.jpg").string());
  EXPECT_EQ(lines[1].rfind("转换成功 --- 压缩质量：30%,压缩前大小：", 0), 0u) << lines[1];
  EXPECT_EQ(lines[2], "转换路径 --- " + (folder_ / "2_imagecp.jpg").string());
  EXPECT_EQ(gtk_label_get_text(dialog.progress_label()), std::string("100%"));
  ClickAndRunUntil(dialog, dialog.open_button(), [&] { return !shell.empty(); });
  EXPECT_EQ(shell, std::vector<std::string>{"select " + (folder_ / "2_imagecp.jpg").string()});
}

// One batch meets a different outcome per file, and a failure does not stop the files after it.
// The letters in front of the names match the order expected in the log.
TEST_F(PictrimScreenTest, FailuresAndAGrownResultShowInTheLog) {
  tools::ScopedToolLanguageSetting english(home_.root(), 1);
  const fs::path other = home_.root() / "other";
  const std::string good = test_files::EncodeWithLibjpeg(32, 32, 3, JCS_RGB, 90);
  // Half of a valid JPEG: it begins properly but its data ends early, which gives code -2.
  testing_support::WriteFileBytes(other / "a-broken.jpg", good.substr(0, good.size() / 2));
  testing_support::WriteFileBytes(other / "b-blocked.jpg", good);
  fs::create_directories(other / "b-blocked_imagecp.jpg");  // the result's name is taken by a folder
  testing_support::WriteFileBytes(other / "c-cmyk.jpg", test_files::EncodeWithLibjpeg(16, 16, 4, JCS_CMYK, 80));
  // Encoded at quality 5 and converted again at 100, so the result is larger than its source.
  testing_support::WriteFileBytes(other / "d-small.jpg", test_files::EncodeWithLibjpeg(64, 64, 3, JCS_RGB, 5));
  testing_support::WriteFileBytes(other / "e.png", "png");
  CimagecpDlg dialog;
  gtk_combo_box_set_active(dialog.mode_box(), 1);
  gtk_range_set_value(dialog.quality_slider(), 100);
  answer = other.string();
  ClickAndRunUntil(dialog, dialog.browse_button(), [&] { return !asked.empty(); });
  ClickAndRunUntil(dialog, dialog.start_button(), [&] { return !dialog.running() && dialog.log().Lines().size() >= 14; });
  // The grown result is discarded, so the log gives the source's size twice, a saving of 0.0 and
  // the source's own path.
  const std::string size = tools::FormatToolText("%d.%d KB", ToKb(fs::file_size(other / "d-small.jpg")).whole,
                                                 ToKb(fs::file_size(other / "d-small.jpg")).thousandths);
  // Three lines for each of the three failures, four for d-small.jpg and two for e.png, which is
  // turned down without a start line.
  EXPECT_EQ(dialog.log().Lines(),
            (std::vector<std::string>{
                "Start conversion --- " + (other / "a-broken.jpg").string(), "Conversion failed --- err code:-2", "",
                "Start conversion --- " + (other / "b-blocked.jpg").string(), "Conversion failed --- err code:-3", "",
                "Start conversion --- " + (other / "c-cmyk.jpg").string(), "Conversion failed --- err code:-4", "",
                "Start conversion --- " + (other / "d-small.jpg").string(),
                "Successful conversion --- compression quality:100%, uncompressed size:" + size +
                    ", compressed size:" + size + ", saving:0.0 KB",
                "Conversion path --- " + (other / "d-small.jpg").string(), "", "the Type:png is not supported", ""}));
  EXPECT_FALSE(fs::exists(other / "d-small_imagecp.jpg")) << "the grown result is deleted";
}

// Uses no fixture, as hooks set in this process cannot reach another one. No language is set here,
// so the Chinese caption is the one expected by default.
TEST(PictrimProgram, IsFoundByItsChineseCaption) {
  testing_support::TestHome home;
  testing_support::ChildProcess program(PICTRIM_PROGRAM, {});
  ASSERT_TRUE(program.started());
  const platform::WindowHandle window = tools_screen::FindOtherProgramsWindow("衡岚 图片压缩");
  EXPECT_NE(window, 0u);
  EXPECT_TRUE(platform::BringWindowToFront(window));
}

}  // namespace
}  // namespace pictrim
