#pragma once
// The side tools' file and folder choosers: GTK's, modal over the tool's
// window. Paths are UTF-8; nothing is returned when the user cancels.
//
// Window thread only.

#include <gtk/gtk.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tools {

// A filter as the user reads it ("JPG文件 (*.JPG)") and the extension it
// admits, matched in any case ("jpg").
struct ToolFileFilter {
  std::string name;
  std::string extension;
};

std::optional<std::string> ChooseFileToOpen(GtkWindow* parent, const std::vector<ToolFileFilter>& filters);
std::optional<std::string> ChooseFolder(GtkWindow* parent);

// Tests answer in place of the user: while a hook is set, it is asked
// (with GTK_FILE_CHOOSER_ACTION_OPEN or _SELECT_FOLDER) instead of showing a
// chooser. An empty hook puts the user back.
using ChooserHook = std::function<std::optional<std::string>(GtkFileChooserAction action)>;
void SetFileChooserHookForTesting(ChooserHook hook);

}  // namespace tools
