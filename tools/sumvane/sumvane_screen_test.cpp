/*
 * Drives one dialog through three runs of its main loop, using real pointer and keyboard input for
 * most steps. Each run is prepared beforehand with kit_screen::When, which pairs a condition with
 * the action to take once it holds; the last action closes the frame so that Run returns and the
 * results can be checked. State carries over: the second run deletes a row that the first one
 * produced, and the third works on the text page.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/window_directory.h"
#include "testing/message_box_recorder.h"
#include "testing/test_home.h"
#include "tools/common/tool_language.h"
#include "tools/common/tool_screen_test_support.h"
#include "tools/sumvane/sumvane_dialog.h"

namespace sumvane {
namespace {

namespace fs = std::filesystem;

using tools_screen::ClickWidget;
using tools_screen::Column;
using tools_screen::KeepScreenshot;
using tools_screen::Mapped;

TEST(Sumvane, TheWholeWindowHashesDroppedFilesAndTypedText) {
  testing_support::TestHome home;
  testing_support::MessageBoxRecorder boxes;
  // Must come before the dialog is built, since its constructor loads the label texts in this
  // thread's language.
  tools::SetThreadToolLanguage(tools::ToolLanguage::kEnglish);
  const fs::path folder = home.root() / "dropped";
  testing_support::WriteFileBytes(folder / "abc.txt", "abc");
  testing_support::WriteFileBytes(folder / "sub" / "empty.bin", "");

  CKVmd5Dlg dialog;
  GtkWindow* window = dialog.frame().window();
  EXPECT_EQ(platform::FindWindow("", "Sumvane Tool"), dialog.frame().handle());
  EXPECT_EQ(gtk_label_get_text(dialog.status()),
            std::string("Drag the file or folder for md5 calculation ,we will traverse a folder recursively"));
  GtkTreeView* list = dialog.file_page().list_view();
  EXPECT_EQ(gtk_tree_view_column_get_title(gtk_tree_view_get_column(list, 2)), std::string("MD5 calculation time"));

  bool done = false;
  kit_screen::When([&] { return Mapped(GTK_WIDGET(window)); },
                   [&] {
                     // The file page: a folder arrives as a drop does.
                     dialog.file_page().DropUris({"file://" + folder.string(), "http://example.invalid/x"});
                     // The size is tested before the cells are indexed. Exactly two rows are
                     // awaited, both with a digest, so the http address in the drop must not add a
                     // third.
                     kit_screen::When([&] { return Column(list, 1).size() == 2 && !Column(list, 1)[0].empty() &&
                                                   !Column(list, 1)[1].empty(); },
                                      [&] { done = true; });
                   });
  kit_screen::When([&] { return done; },
                   [&] {
                     KeepScreenshot(window, "sumvane_files.png");
                     dialog.frame().Close();
                   });
  dialog.Run();
  // The checks below index into the columns, which is pointless if the rows never arrived.
  ASSERT_TRUE(done);
  // Rows at the top as they come: the walk takes abc.txt before sub/.
  EXPECT_EQ(Column(list, 0), (std::vector<std::string>{"empty.bin", "abc.txt"}));
  // The first value is the MD5 of no bytes at all, as empty.bin has none; the second is that of
  // "abc".
  EXPECT_EQ(Column(list, 1),
            (std::vector<std::string>{"d41d8cd98f00b204e9800998ecf8427e", "900150983cd24fb0d6963f7d28e17f72"}));
  EXPECT_EQ(Column(list, 3)[1], (folder / "abc.txt").string());

  // A right-click on a row opens the row menu; deleting the row takes it off.
  bool menu_seen = false;
  kit_screen::When([&] { return Mapped(GTK_WIDGET(window)); },
                   [&] {
                     GtkTreeViewColumn* name_column = gtk_tree_view_get_column(list, 0);
                     GdkRectangle cell;
                     GtkTreePath* first = gtk_tree_path_new_first();
                     // The cell area is relative to the tree's bin window, whose screen origin is
                     // added below because xdotool moves in screen coordinates. With an origin of
                     // y 200 and a cell at 0 that is 24 high, the pointer goes to 212, the middle
                     // of the row.
                     gtk_tree_view_get_cell_area(list, first, name_column, &cell);
                     gtk_tree_path_free(first);
                     gint x = 0, y = 0;
                     gdk_window_get_origin(gtk_tree_view_get_bin_window(list), &x, &y);
                     kit_screen::Xdotool({"mousemove", std::to_string(x + cell.x + 20),
                                          std::to_string(y + cell.y + cell.height / 2), "click", "3"});
                   });
  // The menu exists only after the click has been handled, so both the pointer and its mapping are
  // awaited.
  kit_screen::When([&] { return dialog.file_page().open_menu() != nullptr &&
                                Mapped(GTK_WIDGET(dialog.file_page().open_menu())); },
                   [&] {
                     menu_seen = true;
                     GList* items = gtk_container_get_children(GTK_CONTAINER(dialog.file_page().open_menu()));
                     std::vector<std::string> labels;
                     for (GList* item = items; item != nullptr; item = item->next) {
                       labels.emplace_back(gtk_menu_item_get_label(GTK_MENU_ITEM(item->data)));
                     }
                     // The worker has finished: no Stop entry.
                     EXPECT_EQ(labels, (std::vector<std::string>{"Copy \"empty.bin\"", "Clear the current line",
                                                                 "Clear all data"}));
                     // Entry 1 is "Clear the current line". Activating it from code does not close
                     // the menu, so the shell is deactivated explicitly.
                     gtk_menu_item_activate(GTK_MENU_ITEM(g_list_nth_data(items, 1)));
                     gtk_menu_shell_deactivate(GTK_MENU_SHELL(dialog.file_page().open_menu()));
                     // Only the list's nodes are freed; the items belong to the menu.
                     g_list_free(items);
                     // Row changes reach the widget through a post, so the deletion is awaited
                     // before the frame closes.
                     kit_screen::When([&] { return Column(list, 0).size() == 1; }, [&] { dialog.frame().Close(); });
                   });
  dialog.Run();
  EXPECT_TRUE(menu_seen);
  // The click hit the first row, empty.bin, so abc.txt is what remains.
  EXPECT_EQ(Column(list, 0), (std::vector<std::string>{"abc.txt"}));

  // The text page: an empty text is refused, a typed one hashed.
  gtk_notebook_set_current_page(dialog.tabs(), 1);
  CTextMD5Dlg& text = dialog.text_page();
  kit_screen::When([&] { return Mapped(GTK_WIDGET(text.md5_button())); },
                   [&] { ClickWidget(GTK_WIDGET(text.md5_button())); });
  // The recorded box shows that the first click was handled with the field still empty; only then
  // does the typing start.
  kit_screen::When([&] { return !boxes.boxes().empty(); },
                   [&] {
                     gtk_widget_grab_focus(GTK_WIDGET(text.text_field()));
                     kit_screen::Xdotool({"type", "message digest"});
                   });
  kit_screen::When(
      [&] {
        GtkTextBuffer* buffer = gtk_text_view_get_buffer(text.text_field());
        // "message digest" has 14 characters. They arrive key by key, and a click before the last
        // one would hash only a beginning of the text.
        return gtk_text_buffer_get_char_count(buffer) == 14;
      },
      [&] { ClickWidget(GTK_WIDGET(text.md5_button())); });
  // A digest is 32 hex digits, so this length means the result has been written.
  kit_screen::When([&] { return std::string(gtk_entry_get_text(text.result_field())).size() == 32; },
                   [&] {
                     KeepScreenshot(window, "sumvane_text.png");
                     dialog.frame().Close();
                   });
  dialog.Run();
  // One box in all: the second click, with text present, must not raise another.
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text, "Please enter the text!");
  EXPECT_EQ(gtk_entry_get_text(text.result_field()), std::string("f96b697d7cb7938d525a2f31aaf161d0"));
  // Puts the thread's language back for tests that follow in the same process.
  tools::SetThreadToolLanguage(tools::ToolLanguage::kChinese);
}

}  // namespace
}  // namespace sumvane
