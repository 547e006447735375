#pragma once
// Small builders for the controls of the tools' dialogs. Window thread only.

#include <gtk/gtk.h>

#include <functional>

namespace tools {

// `widget` with a name tests and style rules find it by.
GtkWidget* NamedWidget(GtkWidget* widget, const char* name);
// A push button that runs `on_click` (which lives as long as the button).
GtkWidget* ToolButton(const char* label, const char* name, std::function<void()> on_click);
// A label in front of a field, aligned to its start.
GtkWidget* FieldLabel(const char* text);
// The grid a dialog's controls are laid out in, with the dialog's spacing.
GtkWidget* DialogGrid();
// A log list's widget made to fill the room it gets, with a frame.
GtkWidget* LogArea(GtkWidget* log);

}  // namespace tools
