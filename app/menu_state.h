#pragma once
// The process-wide state that the menu bar's buttons and the popup menus
// share: whether a menu of the bar is open, which menu button opened it
// (borrowed; a button leaving the tree forgets itself) and the handle of the
// open root menu window (0 when none).
//
// MenuButtonUI sets the flag and the button; the popup menu records its root
// window when it opens and calls OnRootMenuClosed when that window closes.
// Window thread only.

#include "platform/window_messages.h"

namespace app {

class MenuButtonUI;

struct MenuState {
  bool menu_open = false;
  MenuButtonUI* current_button = nullptr;
  platform::WindowHandle root_menu = 0;
};

MenuState& GetMenuState();

// The root menu window has closed: the flag is cleared, the current menu
// button is deselected and forgotten, and so is the root menu window.
void OnRootMenuClosed();

}  // namespace app
