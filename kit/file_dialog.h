#pragma once
// The system's file-open, file-save and folder choosers (GTK's), modal over
// a kit window: the owner takes no input while one is open.
//
// A filter has a name as the user reads it ("数据(*.lxr)") and one or more
// patterns separated by ';' ("*.lxr*"). Paths are UTF-8. Each call returns
// the chosen path, or nothing when the user cancelled.
//
// Window thread only.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "kit/window_wnd.h"

namespace DuiLib {

struct FileFilter {
  std::string name;
  std::string patterns;
};

struct FileDialogOptions {
  HWND owner = 0;
  std::string title;
  std::vector<FileFilter> filters;
  std::string initial_folder;  // empty: the chooser's own choice
  std::string initial_name;    // save: the proposed file name
  bool confirm_overwrite = false;
};

std::optional<std::string> ShowOpenFileDialog(const FileDialogOptions& options);
std::optional<std::string> ShowSaveFileDialog(const FileDialogOptions& options);
// Folders only; options.filters are not used.
std::optional<std::string> ShowFolderDialog(const FileDialogOptions& options);

// Tests answer the chooser in place of a user: the hook is called once the
// chooser is on screen and decides with gtk_dialog_response.
void SetFileDialogHookForTesting(std::function<void(GtkFileChooser*)> hook);

}  // namespace DuiLib
