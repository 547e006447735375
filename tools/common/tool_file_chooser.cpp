/*
 * Asks the user for a file or folder and returns its path. Both public functions go through
 * RunChooser, which lets a test hook answer first and otherwise runs a modal GTK dialog. The
 * result stays empty on cancel or when GTK has no local file name for the choice.
 */
#include "tools/common/tool_file_chooser.h"

#include <cctype>

namespace tools {
namespace {

ChooserHook& Hook() {
  static ChooserHook hook;
  return hook;
}

// "jpg" as "*.[jJ][pP][gG]": the original platform's names ignore case.
std::string AnyCasePattern(const std::string& extension) {
  std::string pattern = "*.";
  for (const char c : extension) {
    // std::isalpha is undefined for negative values, which a plain char can hold for non-ASCII
    // bytes.
    const auto u = static_cast<unsigned char>(c);
    if (std::isalpha(u)) {
      pattern += '[';
      pattern += static_cast<char>(std::tolower(u));
      pattern += static_cast<char>(std::toupper(u));
      pattern += ']';
    } else {
      // Other characters stand as they are: "mp3" gives "*.[mM][pP]3".
      pattern += c;
    }
  }
  return pattern;
}

std::optional<std::string> RunChooser(GtkWindow* parent, GtkFileChooserAction action,
                                      const std::vector<ToolFileFilter>& filters) {
  if (Hook()) return Hook()(action);
  GtkWidget* dialog = gtk_file_chooser_dialog_new(nullptr, parent, action, "_Cancel", GTK_RESPONSE_CANCEL, "_Open",
                                                  GTK_RESPONSE_ACCEPT, nullptr);
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  for (const ToolFileFilter& entry : filters) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, entry.name.c_str());
    gtk_file_filter_add_pattern(filter, AnyCasePattern(entry.extension).c_str());
    // The chooser takes over the new filter's floating reference, so there is nothing to release
    // here.
    gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(dialog), filter);
  }
  std::optional<std::string> chosen;
  if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
    if (gchar* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
      // GTK returns an allocated string; it is copied before being freed.
      chosen = name;
      g_free(name);
    }
  }
  gtk_widget_destroy(dialog);
  return chosen;
}

}  // namespace

std::optional<std::string> ChooseFileToOpen(GtkWindow* parent, const std::vector<ToolFileFilter>& filters) {
  return RunChooser(parent, GTK_FILE_CHOOSER_ACTION_OPEN, filters);
}

std::optional<std::string> ChooseFolder(GtkWindow* parent) {
  return RunChooser(parent, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, {});
}

void SetFileChooserHookForTesting(ChooserHook hook) { Hook() = std::move(hook); }

}  // namespace tools
