/*
 * Keeps the menu bar's shared state in step with clicks and hovering. A click, from the user or
 * raised by DoEvent, comes back through OnNotify to OnOwnClick, which sets the state. Hovering
 * first destroys the open menu, then raises that click.
 */
#include "app/menu_button_ui.h"

#include "app/menu_state.h"
#include "kit/paint_manager_ui.h"
#include "kit/window_wnd.h"

namespace app {

MenuButtonUI::~MenuButtonUI() {
  MenuState& state = GetMenuState();
  // Another button may be current by now, and its pointer must stay.
  if (state.current_button == this) state.current_button = nullptr;
}

void* MenuButtonUI::GetInterface(std::string_view name) {
  if (name == "MenuButton") return this;
  return ArrowOptionUI::GetInterface(name);
}

void MenuButtonUI::DoInit() {
  ArrowOptionUI::DoInit();
  // A second DoInit would otherwise add the delegate twice.
  if (listening_) return;
  listening_ = true;
  OnNotify += DuiLib::MakeDelegate(this, &MenuButtonUI::OnOwnClick);
}

bool MenuButtonUI::Activate() { return CButtonUI::Activate(); }

bool MenuButtonUI::OnOwnClick(void* param) {
  auto* msg = static_cast<DuiLib::TNotifyUI*>(param);
  if (msg->pSender != this || msg->sType != DuiLib::DUI_MSGTYPE_CLICK) return true;
  MenuState& state = GetMenuState();
  state.menu_open = true;
  state.current_button = this;
  Selected(true);
  return true;
}

void MenuButtonUI::DoEvent(DuiLib::TEventUI& event) {
  if (event.Type == DuiLib::UIEVENT_MOUSEENTER && GetMenuState().menu_open && manager_ != nullptr) {
    // Must come first: the click makes this button current, and the old one could no longer be
    // found to deselect.
    CloseOpenRootMenu();
    manager_->SendNotify(this, DuiLib::DUI_MSGTYPE_CLICK);
  }
  ArrowOptionUI::DoEvent(event);
}

void MenuButtonUI::CloseOpenRootMenu() {
  MenuState& state = GetMenuState();
  // The menu being left is destroyed without a close, so the menu-open
  // flag survives for the menu that opens next.
  if (DuiLib::CWindowWnd* menu = DuiLib::CWindowWnd::FromHandle(state.root_menu)) menu->DestroyWindow();
  if (state.current_button != nullptr && state.current_button != this) state.current_button->Selected(false);
}

}  // namespace app
