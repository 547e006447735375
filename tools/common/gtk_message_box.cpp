/*
 * Shows each request as a blocking GTK dialog and maps the response to a platform result. The
 * constructor installs the object as the message box service and the destructor puts the previous
 * one back, so nested services must end in reverse order.
 */
#include "tools/common/gtk_message_box.h"

namespace tools {
namespace {

GtkMessageType TypeOf(unsigned flags) {
  switch (flags & 0xf0) {
    case platform::kMessageBoxIconError:
      return GTK_MESSAGE_ERROR;
    case platform::kMessageBoxIconQuestion:
      return GTK_MESSAGE_QUESTION;
    case platform::kMessageBoxIconWarning:
      return GTK_MESSAGE_WARNING;
    case platform::kMessageBoxIconInformation:
      return GTK_MESSAGE_INFO;
    default:
      return GTK_MESSAGE_OTHER;
  }
}

}  // namespace

GtkMessageBoxService::GtkMessageBoxService() : previous_(platform::InstallMessageBoxService(this)) {}

GtkMessageBoxService::~GtkMessageBoxService() { platform::InstallMessageBoxService(previous_); }

int GtkMessageBoxService::Show(const platform::MessageBoxRequest& request) {
  // The low four bits choose the buttons, the next four the icon; other button sets get a single
  // OK.
  const bool ok_cancel = (request.flags & 0x0f) == platform::kMessageBoxOkCancel;
  GtkWidget* box = gtk_message_dialog_new(parent_, GTK_DIALOG_MODAL, TypeOf(request.flags),
                                          ok_cancel ? GTK_BUTTONS_OK_CANCEL : GTK_BUTTONS_OK, "%s",
                                          request.text.c_str());
  gtk_window_set_title(GTK_WINDOW(box), request.caption.c_str());
  const int response = gtk_dialog_run(GTK_DIALOG(box));
  gtk_widget_destroy(box);
  if (response == GTK_RESPONSE_OK) return platform::kMessageBoxResultOk;
  // Closing the box without a button counts as Cancel if offered, else as OK.
  return ok_cancel ? platform::kMessageBoxResultCancel : platform::kMessageBoxResultOk;
}

}  // namespace tools
