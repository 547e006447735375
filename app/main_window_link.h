#pragma once
// What the program's own controls ask of the main window. The main window
// implements this interface and registers itself as the process-wide main
// window when it is made (and unregisters when it goes); a control that
// finds none registered does nothing.
//
// Window thread only.

#include <string>

#include "platform/window_messages.h"

namespace app {

class IMainWindowLink {
 public:
  virtual ~IMainWindowLink() = default;
  // The main window's handle, for posted messages (1179 from the URL list).
  virtual platform::WindowHandle GetMainWindowHandle() const = 0;
  virtual void NavigateToUrl(const std::string& address) = 0;
  virtual void OpenScriptFromAddress(const std::string& path) = 0;
  // The history pane's operations, reached through the main window.
  virtual void RemoveHistoryEntry(const std::string& address) = 0;
  virtual void RefreshHistoryButtons() = 0;
  // HandlePaneEvent of the current view pane state.
  virtual void HandleViewPaneEvent(int event) = 0;
  virtual void ToggleChartArea() = 0;
};

void SetMainWindowLink(IMainWindowLink* main_window);
IMainWindowLink* GetMainWindowLink();

}  // namespace app
