#pragma once
// WndControl: a control that hosts a chart plug-in's page window (a native
// GTK widget) in the chart strip. Showing, hiding and placing the control
// shows, hides and moves the window with it; without a window it is a plain
// control.
//
// Holds a reference to the widget while it lives. Lives in its window's
// control tree, which owns it. Window thread only.

#include <gtk/gtk.h>

#include "kit/native_host_ui.h"

namespace app {

class WndControl : public DuiLib::CNativeHostUI {
 public:
  explicit WndControl(GtkWidget* window) { SetWidget(window); }
  std::string_view GetClass() const override { return "WndControl"; }
  GtkWidget* GetWindow() const { return GetWidget(); }
};

}  // namespace app
