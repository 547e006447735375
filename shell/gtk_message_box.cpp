/*
 * Shows the platform's message boxes as modal GTK dialogs once InstallDialogMessageBoxes has put
 * its service in place. Each request's flags choose the icon, the buttons and the font, and the
 * dialog's response is turned back into a platform result code. The first request finds out
 * whether a display can be opened; without one the service removes itself and hands the request to
 * the platform's default.
 */
#include "shell/gtk_message_box.h"

#include <gtk/gtk.h>

#include <cstdlib>

#include "platform/message_box.h"

namespace tavimo::shell {
namespace {

GtkMessageType MessageTypeOf(unsigned flags) {
  switch (flags & 0xF0) {
    case platform::kMessageBoxIconError: return GTK_MESSAGE_ERROR;
    case platform::kMessageBoxIconQuestion: return GTK_MESSAGE_QUESTION;
    case platform::kMessageBoxIconWarning: return GTK_MESSAGE_WARNING;
    case platform::kMessageBoxIconInformation: return GTK_MESSAGE_INFO;
  }
  return GTK_MESSAGE_OTHER;
}

// Sets every label of the dialog's message area in a fixed-pitch font,
// unwrapped: the text is a table laid out in columns, and the box grows to
// its longest line instead of breaking lines at the dialog's usual width.
void UseFixedPitch(GtkWidget* dialog) {
  GtkWidget* area = gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(dialog));
  GList* children = gtk_container_get_children(GTK_CONTAINER(area));
  for (GList* child = children; child; child = child->next) {
    // The message area may hold other widgets, and the label calls below are valid on labels only.
    if (!GTK_IS_LABEL(child->data)) continue;
    PangoAttrList* attributes = pango_attr_list_new();
    pango_attr_list_insert(attributes, pango_attr_family_new("monospace"));
    gtk_label_set_attributes(GTK_LABEL(child->data), attributes);
    // The label holds its own reference to the list, so the one made here is dropped.
    pango_attr_list_unref(attributes);
    gtk_label_set_line_wrap(GTK_LABEL(child->data), FALSE);
  }
  // Frees the list only; the widgets in it still belong to the dialog.
  g_list_free(children);
}

bool DisplayAvailable() {
  // Worked out once and kept, so GTK is initialised at most one time, and not at all when neither
  // variable is set.
  static const bool available = (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY")) &&
                                gtk_init_check(nullptr, nullptr);
  return available;
}

class DialogMessageBoxes : public platform::MessageBoxService {
 public:
  int Show(const platform::MessageBoxRequest& request) override {
    if (!DisplayAvailable()) {
      // Uninstalling comes first: otherwise the call below would come straight back to this method
      // and recurse without end.
      platform::InstallMessageBoxService(nullptr);
      return platform::ShowMessageBox(request.text, request.caption, request.flags, request.owner_window);
    }
    const bool ok_cancel = (request.flags & 0x0F) == platform::kMessageBoxOkCancel;
    // The text goes through "%s" so that a percent sign in it is shown and not read as a format.
    GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, MessageTypeOf(request.flags),
                                               ok_cancel ? GTK_BUTTONS_OK_CANCEL : GTK_BUTTONS_OK, "%s",
                                               request.text.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), request.caption.c_str());
    if (request.flags & platform::kMessageBoxFixedPitch) UseFixedPitch(dialog);
    gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
    int response = gtk_dialog_run(GTK_DIALOG(dialog));
    // No GTK main loop runs after this, so the pending events are handled here to take the dialog
    // off the screen before the caller goes on.
    gtk_widget_destroy(dialog);
    while (gtk_events_pending()) gtk_main_iteration();
    // Closing the window without a button gives another response: it counts as Cancel when there
    // is a Cancel button, else as OK.
    if (response == GTK_RESPONSE_OK) return platform::kMessageBoxResultOk;
    return ok_cancel ? platform::kMessageBoxResultCancel : platform::kMessageBoxResultOk;
  }
};

}  // namespace

void InstallDialogMessageBoxes() {
  static DialogMessageBoxes service;
  platform::InstallMessageBoxService(&service);
}

}  // namespace tavimo::shell
