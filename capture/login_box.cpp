/*
 * Asks for a user name and password through a replaceable service. ShowLoginBox uses the installed
 * service or, when none is installed, the built-in GTK dialog, which builds its window afresh for
 * each question, waits for the response and copies the entries out before closing.
 */
#include "capture/login_box.h"

#include <gtk/gtk.h>

#include <atomic>

namespace capture {
namespace {

constexpr char kCaption[] = "衡岚页面分析专家";

// A row of the dialog's grid: a label and its entry.
GtkWidget* AddEntryRow(GtkGrid* grid, int row, const char* label, bool visible) {
  GtkWidget* caption = gtk_label_new(label);
  gtk_widget_set_halign(caption, GTK_ALIGN_END);
  GtkWidget* entry = gtk_entry_new();
  gtk_entry_set_visibility(GTK_ENTRY(entry), visible);
  // Enter in either field then presses the dialog's default button, which Show sets to OK.
  gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
  gtk_grid_attach(grid, caption, 0, row, 1, 1);
  gtk_grid_attach(grid, entry, 1, row, 1, 1);
  return entry;
}

std::string QuestionOf(const LoginBoxRequest& request) {
  std::string text = (request.proxy ? "代理服务器 " : "") + request.site + " 要求输入用户名和密码";
  if (!request.realm.empty()) text += "\n" + request.realm;
  return text;
}

// The modal GTK dialog; cancels without a display.
class GtkLoginBox : public LoginBoxService {
 public:
  LoginBoxAnswer Show(const LoginBoxRequest& request) override {
    LoginBoxAnswer answer;
    // This fails when no display can be opened; the answer then still has confirmed false, which
    // callers read as a cancel.
    if (!gtk_init_check(nullptr, nullptr)) return answer;
    GtkWidget* dialog = gtk_dialog_new_with_buttons(kCaption, nullptr, GTK_DIALOG_MODAL, "确定", GTK_RESPONSE_OK,
                                                    "取消", GTK_RESPONSE_CANCEL, nullptr);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
    GtkWidget* grid = gtk_grid_new();
    gtk_grid_set_row_spacing(GTK_GRID(grid), 6);
    gtk_grid_set_column_spacing(GTK_GRID(grid), 8);
    gtk_container_set_border_width(GTK_CONTAINER(grid), 12);
    // The label copies its text, so the temporary string may go at the end of the line.
    gtk_grid_attach(GTK_GRID(grid), gtk_label_new(QuestionOf(request).c_str()), 0, 0, 2, 1);
    GtkWidget* user = AddEntryRow(GTK_GRID(grid), 1, "用户名", true);
    GtkWidget* password = AddEntryRow(GTK_GRID(grid), 2, "密码", false);
    gtk_container_add(GTK_CONTAINER(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), grid);
    gtk_widget_show_all(dialog);
    // Runs its own main loop until the user responds. Closing the window gives another response
    // than OK and so counts as a cancel.
    if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_OK) {
      answer.confirmed = true;
      // The text belongs to the entry, so it has to be copied before the dialog is destroyed.
      answer.user = gtk_entry_get_text(GTK_ENTRY(user));
      answer.password = gtk_entry_get_text(GTK_ENTRY(password));
    }
    gtk_widget_destroy(dialog);
    return answer;
  }
};

GtkLoginBox default_service;
// Null stands for default_service.
std::atomic<LoginBoxService*> installed{nullptr};

}  // namespace

LoginBoxAnswer ShowLoginBox(const LoginBoxRequest& request) {
  LoginBoxService* service = installed.load();
  return (service != nullptr ? service : &default_service)->Show(request);
}

// Returns null if the default was in force; passing the returned value back in restores the
// earlier service either way.
LoginBoxService* InstallLoginBoxService(LoginBoxService* service) { return installed.exchange(service); }

}  // namespace capture
