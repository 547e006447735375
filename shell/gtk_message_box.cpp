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

bool DisplayAvailable() {
  static const bool available = (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY")) &&
                                gtk_init_check(nullptr, nullptr);
  return available;
}

class DialogMessageBoxes : public platform::MessageBoxService {
 public:
  int Show(const platform::MessageBoxRequest& request) override {
    if (!DisplayAvailable()) {
      platform::InstallMessageBoxService(nullptr);
      return platform::ShowMessageBox(request.text, request.caption, request.flags, request.owner_window);
    }
    const bool ok_cancel = (request.flags & 0x0F) == platform::kMessageBoxOkCancel;
    GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, MessageTypeOf(request.flags),
                                               ok_cancel ? GTK_BUTTONS_OK_CANCEL : GTK_BUTTONS_OK, "%s",
                                               request.text.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), request.caption.c_str());
    gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
    int response = gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
    while (gtk_events_pending()) gtk_main_iteration();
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
