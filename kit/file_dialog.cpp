/*
 * Runs a modal GTK file chooser and returns the path held at the moment of the answer. The public
 * calls pass their action to RunChooser, which sets up the dialog, disables the owner, waits
 * inside gtk_dialog_run and then undoes both. The test hook is one static function object, called
 * from within that wait.
 */
#include "kit/file_dialog.h"

namespace DuiLib {
namespace {

std::function<void(GtkFileChooser*)>& TestHook() {
  static std::function<void(GtkFileChooser*)> hook;
  return hook;
}

gboolean RunTestHook(gpointer chooser) {
  // Checked again at the time of the call, because calling an empty std::function throws.
  if (TestHook()) TestHook()(GTK_FILE_CHOOSER(chooser));
  return G_SOURCE_REMOVE;
}

void AddFilters(GtkFileChooser* chooser, const std::vector<FileFilter>& filters) {
  for (const FileFilter& filter : filters) {
    GtkFileFilter* gtk_filter = gtk_file_filter_new();
    gtk_file_filter_set_name(gtk_filter, filter.name.c_str());
    std::string rest = filter.patterns;
    while (!rest.empty()) {
      const size_t end = rest.find(';');
      // Without a ';' the whole rest is the pattern. Empty pieces are skipped, so "*.a;;*.b" adds
      // two patterns.
      const std::string pattern = rest.substr(0, end);
      if (!pattern.empty()) gtk_file_filter_add_pattern(gtk_filter, pattern.c_str());
      rest = end == std::string::npos ? std::string() : rest.substr(end + 1);
    }
    gtk_file_chooser_add_filter(chooser, gtk_filter);  // takes the floating reference
  }
}

void TakeChosenFile(GtkDialog* dialog, int response, gpointer path) {
  auto* chosen = static_cast<std::optional<std::string>*>(path);
  chosen->reset();
  if (response != GTK_RESPONSE_ACCEPT) return;
  // GTK returns null when the choice has no local file name; the result then stays empty, as after
  // a cancel. The returned string is the caller's to free.
  if (char* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
    *chosen = name;
    g_free(name);
  }
}

std::optional<std::string> RunChooser(GtkFileChooserAction action, const FileDialogOptions& options) {
  // Without a display the answer is the same as a cancel.
  if (!gtk_init_check(nullptr, nullptr)) return std::nullopt;
  CWindowWnd* owner = CWindowWnd::FromHandle(options.owner);
  GtkWindow* parent = owner != nullptr ? GTK_WINDOW(owner->GetGtkWindow()) : nullptr;
  const bool save = action == GTK_FILE_CHOOSER_ACTION_SAVE;
  GtkWidget* dialog = gtk_file_chooser_dialog_new(options.title.c_str(), parent, action, "_Cancel",
                                                  GTK_RESPONSE_CANCEL, save ? "_Save" : "_Open",
                                                  GTK_RESPONSE_ACCEPT, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  gtk_file_chooser_set_local_only(chooser, TRUE);
  if (save) gtk_file_chooser_set_do_overwrite_confirmation(chooser, options.confirm_overwrite);
  AddFilters(chooser, options.filters);
  if (!options.initial_folder.empty()) gtk_file_chooser_set_current_folder(chooser, options.initial_folder.c_str());
  if (save && !options.initial_name.empty()) gtk_file_chooser_set_current_name(chooser, options.initial_name.c_str());

  // An owner that is already disabled is left alone, so closing the chooser does not enable it too
  // early.
  const bool disable_owner = owner != nullptr && CWindowWnd::IsWindowEnabled(options.owner);
  if (disable_owner) CWindowWnd::EnableWindow(options.owner, false);
  // This only queues the call. It runs once gtk_dialog_run turns the main loop, when the response
  // handler is connected.
  if (TestHook()) g_timeout_add(0, &RunTestHook, dialog);
  // The file is the one chosen when the answer was given: a folder that
  // ends loading afterwards may still change the chooser's selection.
  std::optional<std::string> path;
  const gulong on_response = g_signal_connect(dialog, "response", G_CALLBACK(&TakeChosenFile), &path);
  gtk_dialog_run(GTK_DIALOG(dialog));
  // The handler holds the address of the local path, so it is taken off before the dialog is
  // destroyed.
  g_signal_handler_disconnect(dialog, on_response);
  gtk_widget_destroy(dialog);
  if (disable_owner) CWindowWnd::EnableWindow(options.owner, true);
  return path;
}

}  // namespace

std::optional<std::string> ShowOpenFileDialog(const FileDialogOptions& options) {
  return RunChooser(GTK_FILE_CHOOSER_ACTION_OPEN, options);
}

std::optional<std::string> ShowSaveFileDialog(const FileDialogOptions& options) {
  return RunChooser(GTK_FILE_CHOOSER_ACTION_SAVE, options);
}

std::optional<std::string> ShowFolderDialog(const FileDialogOptions& options) {
  FileDialogOptions folders = options;
  folders.filters.clear();
  return RunChooser(GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, folders);
}

void SetFileDialogHookForTesting(std::function<void(GtkFileChooser*)> hook) { TestHook() = std::move(hook); }

}  // namespace DuiLib
