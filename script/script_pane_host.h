#pragma once
// IScriptPaneHost: what the script pane asks of the main window: the
// replay's start and stop and whether one runs, bringing the pane to the
// front, recording an opened script in the history, the start command's
// state and the program's message box. Window thread only.

#include <string>

namespace script_manager {

class IScriptPaneHost {
 public:
  virtual ~IScriptPaneHost() = default;
  virtual void StartScriptReplay() = 0;
  virtual void StopScriptReplay() = 0;
  virtual bool IsScriptPlaying() const = 0;
  // Event 0 to the current data-pane state: the script pane comes to the front.
  virtual void ShowScriptPane() = 0;
  // Adds the script entry to the history pane and redraws its buttons.
  virtual void AddScriptHistoryEntry(const std::string& path, const std::string& title,
                                     const std::string& image) = 0;
  virtual void UpdateStartPlayState() = 0;
  // The program's message box with an information icon and an OK button.
  virtual void ShowScriptMessage(const std::string& text) = 0;
};

}  // namespace script_manager
