// With a display, help and version come in a dialog that waits for OK.

#include <gtest/gtest.h>

#include <algorithm>

#include "kit/on_screen/screen_fixture.h"
#include "platform/message_box.h"
#include "shell/gtk_message_box.h"
#include "shell/shell_main.h"
#include "shell/shell_options.h"
#include "shell/tavimo_fixture.h"
#include "testing/test_home.h"

namespace tavimo::shell {
namespace {

testing_support::ChildExit Xdotool(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), {"20", "xdotool"});
  return testing_support::RunChild("/usr/bin/timeout", {arguments, {}, -1});
}

TEST(TavimoScreenTest, VersionWaitsInADialogUntilOk) {
  testing_support::TestHome home;
  TavimoFolder tavimo(home.root() / "client");
  auto options = tavimo.Options({"--version"}, tavimo.journal());
  options.environment.erase("DISPLAY");
  // GTK and the libraries below it keep process-wide state until exit on
  // purpose; a leak-checking build of the shell is told not to report it.
  auto suppressions = home.root() / "leaks.supp";
  testing_support::WriteFileBytes(suppressions,
                                  "leak:libfontconfig.so\nleak:libpango\nleak:libharfbuzz\nleak:libglib-2.0.so\n"
                                  "leak:libgobject-2.0.so\nleak:libgtk-3.so\nleak:libgdk-3.so\nleak:libX11.so\n"
                                  "leak:libgio-2.0.so\nleak:libcairo.so\nleak:libgdk_pixbuf-2.0.so\nleak:libatk\n"
                                  "leak:libdbus\nleak:libepoxy\n");
  options.environment["LSAN_OPTIONS"] = "print_suppressions=0:suppressions=" + suppressions.string();
  testing_support::ChildProcess shell(tavimo.program(), options);

  auto found = Xdotool({"search", "--sync", "--onlyvisible", "--name", "^Tavimo$"});
  std::string window = found.output.substr(0, found.output.find('\n'));
  ASSERT_FALSE(window.empty()) << found.errors;
  EXPECT_EQ(Xdotool({"windowfocus", "--sync", window, "key", "Return"}).exit_code, 0);

  auto exit = shell.Wait();
  EXPECT_EQ(exit.exit_code, 255);
  EXPECT_EQ(exit.errors, "");  // shown in the dialog, not on standard error
}

// The message dialog that is on screen, or null.
GtkMessageDialog* ShownMessageDialog() {
  GList* windows = gtk_window_list_toplevels();
  GtkMessageDialog* shown = nullptr;
  for (GList* window = windows; window; window = window->next)
    if (GTK_IS_MESSAGE_DIALOG(window->data) && gtk_widget_get_mapped(GTK_WIDGET(window->data)))
      shown = GTK_MESSAGE_DIALOG(window->data);
  g_list_free(windows);
  return shown;
}

// The help is a table in a fixed-pitch font: the box is as wide as its
// longest line, so that no line wraps and every description keeps its column.
TEST(TavimoScreenTest, TheHelpBoxIsAsWideAsItsText) {
  ParseShellCommandLine({"--help"});
  InstallDialogMessageBoxes();
  std::string text;
  int shown_lines = 0;
  GdkRectangle box{};
  // Read once it is drawn (the screen is black behind it).
  kit_screen::When(
      [&] {
        GtkMessageDialog* dialog = ShownMessageDialog();
        if (!dialog) return false;
        gdk_window_get_frame_extents(gtk_widget_get_window(GTK_WIDGET(dialog)), &box);
        return kit_screen::ScreenPixel(box.x + box.width / 2, box.y + box.height - 5) != 0;
      },
      [&] {
        GtkMessageDialog* dialog = ShownMessageDialog();
        GList* labels =
            gtk_container_get_children(GTK_CONTAINER(gtk_message_dialog_get_message_area(dialog)));
        GtkLabel* label = GTK_LABEL(labels->data);
        g_list_free(labels);
        text = gtk_label_get_text(label);
        shown_lines = pango_layout_get_line_count(gtk_label_get_layout(label));
        kit_screen::KeepScreenshot({box.x, box.y, box.x + box.width, box.y + box.height}, "tavimo_help.png");
        gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
      });
  EXPECT_TRUE(ShowHelpOrVersion());
  platform::InstallMessageBoxService(nullptr);
  FreeShellOptions();

  ASSERT_NE(text.find("--log_to_file"), std::string::npos) << text;
  EXPECT_EQ(shown_lines, std::count(text.begin(), text.end(), '\n') + 1) << text;
  EXPECT_EQ(text.find('\r'), std::string::npos);
}

}  // namespace
}  // namespace tavimo::shell
