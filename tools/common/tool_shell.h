#pragma once
// What the side tools hand to the desktop: a folder or file opened with its
// default application, a result shown in the file manager, and the path a
// log line names.
//
// Window thread only (the hook for tests is process-wide).

#include <functional>
#include <string>
#include <string_view>

namespace tools {

// Opens a file or folder with the user's default application for it.
void OpenWithShell(const std::string& path);
// Opens a file with the default application for plain text.
void OpenAsText(const std::string& path);
// Shows the folder holding `path` in the file manager, with `path`
// selected where the file manager offers that.
void ShowInFileManager(const std::string& path);

// Tests see the requests instead of the desktop: action is "open", "text"
// or "select". An empty hook puts the desktop back.
void SetShellHookForTesting(std::function<void(std::string_view action, const std::string& path)> hook);

// The path a log line names: from its first "/" to its end; empty when the
// line has none.
std::string PathInLogLine(std::string_view line);

}  // namespace tools
