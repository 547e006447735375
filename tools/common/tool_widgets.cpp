/*
 * Builds and styles GTK controls for the tools' dialogs. New widgets are returned with GTK's
 * floating reference, which the container they are added to takes over; NamedWidget and LogArea
 * hand back the widget they were given, so calls can be nested.
 */
#include "tools/common/tool_widgets.h"

namespace tools {

GtkWidget* NamedWidget(GtkWidget* widget, const char* name) {
  gtk_widget_set_name(widget, name);
  return widget;
}

GtkWidget* ToolButton(const char* label, const char* name, std::function<void()> on_click) {
  GtkWidget* button = NamedWidget(gtk_button_new_with_label(label), name);
  // The handler is moved to the heap and owned by the signal connection, whose destroy callback
  // deletes it when the button goes; whatever it captures by reference must last that long.
  g_signal_connect_data(
      button, "clicked",
      G_CALLBACK(+[](GtkButton*, gpointer data) { (*static_cast<std::function<void()>*>(data))(); }),
      new std::function<void()>(std::move(on_click)),
      [](gpointer data, GClosure*) { delete static_cast<std::function<void()>*>(data); }, GConnectFlags{});
  return button;
}

GtkWidget* FieldLabel(const char* text) {
  GtkWidget* label = gtk_label_new(text);
  gtk_label_set_xalign(GTK_LABEL(label), 0);
  return label;
}

GtkWidget* DialogGrid() {
  GtkWidget* grid = gtk_grid_new();
  gtk_grid_set_row_spacing(GTK_GRID(grid), 8);
  gtk_grid_set_column_spacing(GTK_GRID(grid), 8);
  gtk_container_set_border_width(GTK_CONTAINER(grid), 10);
  return grid;
}

// `log` must be a GtkScrolledWindow, such as ToolLogList::widget() returns, because the frame is
// set through that type.
GtkWidget* LogArea(GtkWidget* log) {
  gtk_widget_set_vexpand(log, TRUE);
  gtk_widget_set_hexpand(log, TRUE);
  gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(log), GTK_SHADOW_IN);
  return log;
}

}  // namespace tools
