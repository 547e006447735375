/*
 * Steps in front of the kit's button for the set-cursor event alone; other events, and interface
 * names other than its own, pass on to CButtonUI.
 */
#include "app/arrow_button_ui.h"

#include "kit/paint_manager_ui.h"

namespace app {

bool AnswerSetCursorWithArrow(DuiLib::CControlUI& control, const DuiLib::TEventUI& event) {
  if (event.Type != DuiLib::UIEVENT_SETCURSOR) return false;
  DuiLib::CPaintManagerUI* manager = control.GetManager();
  if (manager != nullptr && manager->GetHost() != nullptr) manager->GetHost()->SetCursor(DuiLib::UICURSOR_ARROW);
  // Handled even without a manager or host, so a caller that returns on true does not pass it on
  // to its kit class.
  return true;
}

void* ArrowButtonUI::GetInterface(std::string_view name) {
  if (name == "ArrowButton") return this;
  return CButtonUI::GetInterface(name);
}

void ArrowButtonUI::DoEvent(DuiLib::TEventUI& event) {
  if (AnswerSetCursorWithArrow(*this, event)) return;
  CButtonUI::DoEvent(event);
}

}  // namespace app
