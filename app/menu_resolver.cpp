#include "app/menu_resolver.h"

#include <memory>

#include "app/disabled_commands.h"
#include "app/menu_state.h"

namespace app {

void MenuResolver::OnMenuCommand(int id, int kind) {
  if (kind == 0) {
    // The command may run a modal loop in which this menu closes; nothing
    // of the object is touched after it.
    if (main_window_ != nullptr) main_window_->RunMenuCommand(id);
    return;
  }
  if (kind != 1 && kind != 2) return;
  if (DuiLib::CMenuElementUI* item = FindMenuElementById(id)) item->SetEnabled(kind == 1);
}

void MenuResolver::DisableListedCommands() {
  for (int id : DisabledCommands()) {
    if (DuiLib::CMenuElementUI* item = FindMenuElementById(id)) item->SetEnabled(false);
  }
}

DuiLib::LRESULT MenuResolver::HandleMessage(DuiLib::UINT msg, DuiLib::WPARAM wParam, DuiLib::LPARAM lParam) {
  MenuState& state = GetMenuState();
  const bool is_root = GetHWND() != 0 && GetHWND() == state.root_menu;
  if (msg == DuiLib::WM_CLOSE && is_root) OnRootMenuClosed();
  // A root menu destroyed without a close (the menu bar moving on to the
  // next menu) leaves the flag to that menu but no stale handle behind.
  if (msg == DuiLib::WM_DESTROY && is_root) state.root_menu = 0;
  return CMenuWnd::HandleMessage(msg, wParam, lParam);
}

MenuResolver* ShowPopupMenu(std::string_view menu_file, int x, int y, IMenuCommandTarget* main_window) {
  const platform::WindowHandle owner = main_window != nullptr ? main_window->GetMainWindowHandle() : 0;
  auto* menu = static_cast<MenuResolver*>(
      DuiLib::CMenuWnd::Open(std::make_unique<MenuResolver>(main_window), owner, menu_file, DuiLib::POINT{x - 1, y}));
  if (menu != nullptr) GetMenuState().root_menu = menu->GetHWND();
  return menu;
}

}  // namespace app
