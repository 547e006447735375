/*
 * Holds the shared menu state in a function-local static, made on first use, and resets it in one
 * place.
 */
#include "app/menu_state.h"

#include "app/menu_button_ui.h"

namespace app {

MenuState& GetMenuState() {
  static MenuState state;
  return state;
}

void OnRootMenuClosed() {
  MenuState& state = GetMenuState();
  state.menu_open = false;
  if (state.current_button != nullptr) state.current_button->Selected(false);
  state.current_button = nullptr;
  state.root_menu = 0;
}

}  // namespace app
