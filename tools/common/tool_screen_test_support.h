#pragma once
// What the side tools' window tests share, on the kit's private X server:
// reading a list's cells, real clicks on a widget, screenshots of a window.
// Main thread only.

#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "kit/on_screen/screen_fixture.h"

namespace tools_screen {

// The texts of one column of a tree view's model, top to bottom.
inline std::vector<std::string> Column(GtkTreeView* view, int column) {
  std::vector<std::string> cells;
  GtkTreeModel* model = gtk_tree_view_get_model(view);
  GtkTreeIter iter;
  for (gboolean more = gtk_tree_model_get_iter_first(model, &iter); more; more = gtk_tree_model_iter_next(model, &iter)) {
    gchar* text = nullptr;
    gtk_tree_model_get(model, &iter, column, &text, -1);
    cells.emplace_back(text != nullptr ? text : "");
    g_free(text);
  }
  return cells;
}

inline bool Mapped(GtkWidget* widget) { return gtk_widget_get_mapped(widget); }

// The window's place on the screen.
inline DuiLib::RECT ScreenRect(GtkWindow* window) {
  GdkRectangle frame;
  gdk_window_get_frame_extents(gtk_widget_get_window(GTK_WIDGET(window)), &frame);
  return DuiLib::RECT{frame.x, frame.y, frame.x + frame.width, frame.y + frame.height};
}

// Saves the window for a person to look at when KIT_SCREENSHOTS names a folder.
inline void KeepScreenshot(GtkWindow* window, const std::string& name) {
  kit_screen::Settle();
  kit_screen::KeepScreenshot(ScreenRect(window), name);
}

// Clicks the middle of a widget with real input.
inline void ClickWidget(GtkWidget* widget, int button = 1, int dy = 0) {
  GtkAllocation box;
  gtk_widget_get_allocation(widget, &box);
  gint x = 0, y = 0;
  gdk_window_get_origin(gtk_widget_get_window(widget), &x, &y);
  // Widgets without their own window are placed relative to their parent's.
  if (!gtk_widget_get_has_window(widget)) {
    x += box.x;
    y += box.y;
  }
  kit_screen::Xdotool({"mousemove", std::to_string(x + box.width / 2), std::to_string(y + box.height / 2 + dy),
                       "click", std::to_string(button)});
}

}  // namespace tools_screen

#include <chrono>
#include <thread>

#include "platform/window_directory.h"
#include "tools/common/tool_dialog.h"

namespace tools_screen {

// Another process's top-level window with this caption, looked for through
// the window directory until it appears or `patience` ends (0 then): a
// program that was just started needs a moment to show it.
inline platform::WindowHandle FindOtherProgramsWindow(const std::string& caption,
                                                      std::chrono::seconds patience = std::chrono::seconds(20)) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  for (;;) {
    if (platform::WindowHandle found = platform::FindWindow("", caption)) return found;
    if (std::chrono::steady_clock::now() > deadline) return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace tools_screen

namespace tools_screen {

// Runs `action` right after `button`'s own click handlers, on each click:
// what the click started is then still under way, however fast it is.
inline void AfterEachClick(GtkWidget* button, std::function<void()> action) {
  g_signal_connect_data(
      button, "clicked",
      G_CALLBACK(+[](GtkWidget*, gpointer data) { (*static_cast<std::function<void()>*>(data))(); }),
      new std::function<void()>(std::move(action)),
      [](gpointer data, GClosure*) { delete static_cast<std::function<void()>*>(data); }, G_CONNECT_AFTER);
}

// Clicks `button` once the dialog shows, then runs the dialog until `done`
// holds; keeps a screenshot by that name then, when one is given.
inline void ClickAndRunUntil(tools::ToolDialog& dialog, GtkWidget* button, std::function<bool()> done,
                             std::string screenshot = "") {
  kit_screen::When([&dialog, button] { return Mapped(GTK_WIDGET(dialog.window())) && Mapped(button); },
                   [button] { ClickWidget(button); });
  kit_screen::When(std::move(done), [&dialog, screenshot] {
    if (!screenshot.empty()) KeepScreenshot(dialog.window(), screenshot);
    dialog.Close();
  });
  dialog.Run();
}

}  // namespace tools_screen
