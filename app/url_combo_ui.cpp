/*
 * Turns input in the address box into notifications, activations and messages for other controls
 * and the main window. The combo and the edit find their partners by name through the paint
 * manager, so a layout without the named control only loses that reaction. Entry texts keep their
 * markup in the control and lose it on each read.
 */
#include "app/url_combo_ui.h"

#include "app/main_window_link.h"
#include "kit/paint_manager_ui.h"
#include "platform/text.h"

namespace app {

std::string StripMarkup(std::string_view text) {
  std::string plain(text);
  // Each pass erases one run and searches again from the start: "<a><b>x" becomes "<b>x", then
  // "x". A '<' with no '>' after it ends the loop, so "a < b" stays whole.
  for (;;) {
    const size_t open = plain.find('<');
    if (open == std::string::npos) break;
    const size_t close = plain.find('>', open);
    if (close == std::string::npos) break;
    plain.erase(open, close - open + 1);
  }
  return std::string(platform::Trim(plain));
}

void* UrlComboUI::GetInterface(std::string_view name) {
  if (name == "UrlCombo") return this;
  return CComboUI::GetInterface(name);
}

void UrlComboUI::DoEvent(DuiLib::TEventUI& event) {
  if (event.Type == DuiLib::UIEVENT_KEYDOWN && event.chKey == DuiLib::VK_RETURN && manager_ != nullptr) {
    if (DuiLib::CControlUI* navigate = manager_->FindControl(std::string_view("NavigateToolBtn"))) {
      manager_->SendNotify(navigate, DuiLib::DUI_MSGTYPE_CLICK);
    }
  }
  // The combo still gets the Enter key after the click was sent.
  CComboUI::DoEvent(event);
}

bool UrlComboUI::SelectItem(int index, bool take_focus) {
  // The kit's selection closes an open list; hidden from it, the list stays
  // open while the user walks through the addresses.
  DuiLib::IComboDropDown* open = drop_down_;
  drop_down_ = nullptr;
  const bool selected = CComboUI::SelectItem(index, take_focus);
  drop_down_ = open;
  return selected;
}

std::string UrlComboUI::GetPlainText() const { return StripMarkup(GetText()); }

std::string UrlComboUI::GetPlainItemText(int index) const {
  DuiLib::CControlUI* item = GetItemAt(index);
  return item != nullptr ? StripMarkup(item->GetText()) : std::string();
}

UrlComboElementUI::UrlComboElementUI() {
  OnNotify += DuiLib::MakeDelegate(this, &UrlComboElementUI::OnOwnNotify);
}

UrlComboElementUI::~UrlComboElementUI() { OnNotify -= this; }

bool UrlComboElementUI::OnOwnNotify(void* param) {
  auto* msg = static_cast<DuiLib::TNotifyUI*>(param);
  if (msg->pSender != this || msg->sType != DuiLib::DUI_MSGTYPE_ITEMCLICK) return true;
  if (IMainWindowLink* main_window = GetMainWindowLink()) {
    // The pointer is turned into a CControlUI* before it becomes a number, so the receiver has to
    // cast back from that type.
    platform::PostMessage(main_window->GetMainWindowHandle(), kUrlEntryClickedMessage,
                          reinterpret_cast<uintptr_t>(static_cast<DuiLib::CControlUI*>(this)), 0);
  }
  return true;
}

void* UrlEditUI::GetInterface(std::string_view name) {
  if (name == "UrlEdit") return this;
  return CEditUI::GetInterface(name);
}

void UrlEditUI::DoEvent(DuiLib::TEventUI& event) {
  const bool arrow = event.chKey == DuiLib::VK_UP || event.chKey == DuiLib::VK_DOWN;
  if (event.Type == DuiLib::UIEVENT_KEYDOWN && arrow && manager_ != nullptr) {
    if (DuiLib::CControlUI* combo = manager_->FindControl(std::string_view("UrlCombo"))) combo->Activate();
    // The arrow key stops here even when no combo was found.
    return;
  }
  CEditUI::DoEvent(event);
}

}  // namespace app
