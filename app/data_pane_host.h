#pragma once
// What the data pane asks of the main window: its handle and command
// dispatcher (for the pane's context menu), the play state, the command
// states that follow the pane's selection, and the chart area's size.
//
// Window thread only.

#include "app/menu_resolver.h"

namespace app {

// The main window's play state.
enum PlayState : int { kPlayIdle = 0, kPlayScript = 1, kPlayBrowsing = 2 };

class IDataPaneHost : public IMenuCommandTarget {
 public:
  virtual int GetPlayState() const = 0;
  // Enable or disable "save all" and "save selected" as the data now allows.
  virtual void UpdateSaveAllState() = 0;
  virtual void UpdateSaveSelectedState() = 0;
  // Switches the chart area between its full and its remembered height.
  virtual void ToggleChartArea() = 0;
};

}  // namespace app
