#pragma once
// The program's popup menus: every menu of the program (the menu bar's, the
// cache box's, the data pane's) is a MenuResolver opened by ShowPopupMenu.
//
// - A chosen item runs its command id through the main window's
//   RunMenuCommand, once, while the menus are still open; the menus then
//   close. A command may open a modal dialog: the menus close inside the
//   dialog's loop, and the menu object is deleted only after the command
//   has returned (the kit defers it).
// - As a menu level opens, every item whose id is in the disabled-command
//   list (disabled_commands.h) is shown disabled.
// - WM_NOTIFY (id, kind 1 or 2) enables or disables the item with that id;
//   a run (kind 0) is taken only from the item chosen in the menu itself.
// - The root menu records itself as the open root menu of the shared menu
//   state (menu_state.h); when it closes, the menu bar is reset.
//
// Ownership: ShowPopupMenu makes the object; it deletes itself when its
// window is gone. The main window is borrowed and must outlive its menus.
// Window thread only.

#include <string_view>

#include "kit/menu_wnd.h"

namespace app {

// What a menu asks of the main window.
class IMenuCommandTarget {
 public:
  virtual ~IMenuCommandTarget() = default;
  // The window that owns the root menus.
  virtual platform::WindowHandle GetMainWindowHandle() const = 0;
  // The command dispatcher; ids it does not know do nothing.
  virtual void RunMenuCommand(int command_id) = 0;
};

class MenuResolver : public DuiLib::CMenuWnd {
 public:
  explicit MenuResolver(IMenuCommandTarget* main_window) : main_window_(main_window) {}

  // Kind 0 runs the command, 1 enables and 2 disables the item with the id.
  void OnMenuCommand(int id, int kind) override;
  void DisableListedCommands() override;

 protected:
  DuiLib::LRESULT HandleMessage(DuiLib::UINT msg, DuiLib::WPARAM wParam, DuiLib::LPARAM lParam) override;

 private:
  IMenuCommandTarget* main_window_;
};

// Opens the menu file as a root menu owned by the main window, its top-left
// corner at (x - 1, y) on the screen. Returns the open menu (valid until it
// closes), or null when the menu file cannot be built.
MenuResolver* ShowPopupMenu(std::string_view menu_file, int x, int y, IMenuCommandTarget* main_window);

}  // namespace app
