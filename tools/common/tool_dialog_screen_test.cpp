/*
 * Drives real windows on a display to check the dialog and the log list together with the main
 * loop. RunUntil hands a condition and a call to Close to the screen kit, then blocks in Run. The
 * log list tests append from other threads, so their lines appear only once the loop handles what
 * was posted.
 */
#include <gtest/gtest.h>

#include <thread>

#include "kit/on_screen/screen_fixture.h"
#include "platform/window_directory.h"
#include "tools/common/tool_dialog.h"
#include "tools/common/tool_language.h"
#include "tools/common/tool_log_list.h"
#include "tools/common/tool_worker.h"

namespace tools {
namespace {

// Has static lifetime, as the dialogs keep a reference to it.
constexpr ToolIdentity kIdentity = {"Sumvane", "Sumvane Tool", "衡岚 Md5工具", "About Sumvane 2.0(&A)...",
                                    "关于衡岚Md5计算工具2.0(&A)...", "MD5", 0x2E6DB4};

// Runs the dialog's loop until `done` holds, then closes it.
void RunUntil(ToolDialog& dialog, std::function<bool()> done) {
  kit_screen::When(std::move(done), [&dialog] { dialog.Close(); });
  dialog.Run();
}

TEST(ToolDialog, IsFoundByItsCaptionInTheThreadsLanguage) {
  struct Case {
    ToolLanguage language;
    const char* caption;
    const char* about;
  } cases[] = {
      {ToolLanguage::kChinese, "衡岚 Md5工具", "关于衡岚Md5计算工具2.0(_A)..."},
      {ToolLanguage::kEnglish, "Sumvane Tool", "About Sumvane 2.0(_A)..."},
  };
  for (const Case& c : cases) {
    SetThreadToolLanguage(c.language);
    // Destroyed at the end of each pass, so the Chinese window is no longer registered when the
    // English case looks for its caption.
    ToolDialog dialog(kIdentity);
    EXPECT_EQ(dialog.caption(), c.caption);
    EXPECT_EQ(dialog.about_entry(), c.about);
    EXPECT_EQ(gtk_window_get_title(dialog.window()), std::string(c.caption));
    EXPECT_EQ(platform::FindWindow("", c.caption), dialog.handle());
    // Another copy looking for the Chinese caption finds only a Chinese one.
    EXPECT_EQ(platform::FindWindow("", "衡岚 Md5工具") != 0, c.language == ToolLanguage::kChinese);
    RunUntil(dialog, [&] { return gtk_widget_get_mapped(GTK_WIDGET(dialog.window())); });
  }
  // Puts back the default for later tests on this thread.
  SetThreadToolLanguage(ToolLanguage::kChinese);
  EXPECT_EQ(platform::FindWindow("", "衡岚 Md5工具"), 0u);  // gone with the dialog
}

TEST(ToolDialog, TheCloseBoxEndsTheDialogsLoop) {
  ToolDialog dialog(kIdentity);
  kit_screen::When([&] { return gtk_widget_get_mapped(GTK_WIDGET(dialog.window())); },
                   [&] {
                     GdkEvent* event = gdk_event_new(GDK_DELETE);
                     // gdk_event_free drops the event's reference to its window, so the event
                     // needs one of its own.
                     event->any.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(GTK_WIDGET(dialog.window()))));
                     gtk_main_do_event(event);
                     gdk_event_free(event);
                   });
  dialog.Run();  // returns only when the close box ended it
  EXPECT_FALSE(gtk_widget_get_visible(GTK_WIDGET(dialog.window())));
}

TEST(ToolLogList, LinesFromAWorkerArriveInOrderAfterThoseOfTheWindowThread) {
  ToolDialog dialog(kIdentity);
  ToolLogList log;
  gtk_box_pack_start(dialog.content(), log.widget(), TRUE, TRUE, 0);
  log.AppendLine("first");
  std::thread worker = StartToolWorker([&log] {
    for (int i = 0; i < 100; ++i) log.AppendLine(std::to_string(i));
  });
  // The loop is not running yet, so this join would hang if AppendLine waited for the window
  // thread. The list should reach 1 + 100 lines once the loop runs.
  worker.join();
  RunUntil(dialog, [&] { return log.Lines().size() == 101; });
  const std::vector<std::string> lines = log.Lines();
  ASSERT_EQ(lines.size(), 101u);
  EXPECT_EQ(lines[0], "first");
  for (int i = 0; i < 100; ++i) EXPECT_EQ(lines[i + 1], std::to_string(i));
}

TEST(ToolLogList, ALinePostedAfterTheListIsGoneIsDropped) {
  auto log = std::make_unique<ToolLogList>();
  std::thread([&log] { log->AppendLine("late"); }).join();
  // The list goes before the loop has had a chance to handle the posted line.
  log.reset();
  kit_screen::Settle();  // the posted line finds no list and does nothing
}

}  // namespace
}  // namespace tools
