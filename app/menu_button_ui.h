#pragma once
// MenuButtonUI ("MenuButton"): a button of the menu bar. A click marks a
// menu as open, makes this the current menu button and selects it; the
// main window's click handler then opens the matching menu. While a menu
// is open, moving the mouse onto another menu button closes the open menu
// and raises "click" for the new button, so the open menu follows the
// mouse along the bar. The popup menu resets the state when it closes
// (menu_state.h).
//
// Lives in its window's control tree, which owns it. Window thread only.

#include "app/arrow_option_ui.h"

namespace app {

class MenuButtonUI : public ArrowOptionUI {
 public:
  ~MenuButtonUI() override;

  std::string_view GetClass() const override { return "MenuButtonUI"; }
  void* GetInterface(std::string_view name) override;
  void DoInit() override;
  void DoEvent(DuiLib::TEventUI& event) override;
  // Raises "click" and leaves the selection to the click handling, so a
  // menu button stays selected while its menu is open.
  bool Activate() override;

 private:
  bool OnOwnClick(void* param);
  void CloseOpenRootMenu();
  bool listening_ = false;
};

}  // namespace app
