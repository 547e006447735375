/*
 * Builds menus out of list parts: a menu is a list with its header hidden, and an entry is a
 * container row that can hold further entries as its submenu. Nested entries are hidden when added
 * and found again through the MenuElement interface. An entry acts on the release of the button,
 * sending itemclick with its command id.
 */
#include "kit/menu_ui.h"

#include "kit/list_header_ui.h"
#include "kit/paint_manager_ui.h"
#include "kit/render_engine.h"
#include "platform/text.h"

namespace DuiLib {

CMenuUI::CMenuUI() { header_->SetVisible(false); }

void* CMenuUI::GetInterface(std::string_view name) {
  if (name == "Menu") return this;
  return CListUI::GetInterface(name);
}

std::vector<CMenuElementUI*> CMenuUI::GetMenuItems() const {
  std::vector<CMenuElementUI*> items;
  for (int i = 0; i < GetCount(); ++i) {
    // Rows that are not menu entries are left out, so positions in the result can differ from
    // GetItemAt indexes.
    if (auto* item = static_cast<CMenuElementUI*>(GetItemAt(i)->GetInterface("MenuElement"))) items.push_back(item);
  }
  return items;
}

CMenuElementUI::CMenuElementUI() { fixed_.cy = 26; }

void* CMenuElementUI::GetInterface(std::string_view name) {
  if (name == "MenuElement") return this;
  return CListContainerElementUI::GetInterface(name);
}

// Goes through AddAt so that nested entries are hidden on this path too.
bool CMenuElementUI::Add(CControlUI* control) { return AddAt(control, GetCount()); }

bool CMenuElementUI::AddAt(CControlUI* control, int index) {
  // A visible nested entry would be laid out inside this row. Other children keep their
  // visibility.
  if (control != nullptr && control->GetInterface("MenuElement") != nullptr) control->SetVisible(false);
  return CListContainerElementUI::AddAt(control, index);
}

bool CMenuElementUI::HasSubMenu() const { return !GetSubMenuItems().empty(); }

std::vector<CMenuElementUI*> CMenuElementUI::GetSubMenuItems() const {
  std::vector<CMenuElementUI*> items;
  for (int i = 0; i < GetCount(); ++i) {
    if (auto* item = static_cast<CMenuElementUI*>(GetItemAt(i)->GetInterface("MenuElement"))) items.push_back(item);
  }
  return items;
}

SIZE CMenuElementUI::EstimateSize(SIZE available) {
  SIZE size = CListContainerElementUI::EstimateSize(available);
  // A text 60 wide gives 100. The indent of 24 in PaintText and the list's default padding of 4 on
  // each side use 32 of the added 40.
  if (size.cx == 0 && manager_ != nullptr && !text_.empty()) {
    const TListInfoUI* info = state_.owner != nullptr ? state_.owner->GetListInfo() : nullptr;
    SIZE text = CRenderEngine::GetTextSize(manager_, text_, info != nullptr ? info->nFont : -1, DT_SINGLELINE);
    size.cx = text.cx + 40;  // room for the icon column and a submenu arrow
  }
  return size;
}

void CMenuElementUI::DoEvent(TEventUI& event) {
  if (event.Type == UIEVENT_BUTTONUP) {
    // A press that is dragged off the row and released elsewhere sends nothing.
    if (IsEnabled() && PtInRect(rc_item_, event.ptMouse) && manager_ != nullptr) {
      manager_->SendNotify(this, DUI_MSGTYPE_ITEMCLICK, static_cast<WPARAM>(command_id_));
    }
    return;
  }
  // Passed on, the press would make the row handler send an itemclick of its own and select the
  // row.
  if (event.Type == UIEVENT_BUTTONDOWN) return;  // a menu acts on release
  CListContainerElementUI::DoEvent(event);
}

void CMenuElementUI::PaintText(cairo_t* cr) {
  RECT rc = rc_item_;
  // DrawItemText adds the list's left padding to this, so with the default of 4 the text starts 28
  // from the row's edge.
  rc.left += 24;
  DrawItemText(cr, rc);
}

void CMenuElementUI::SetAttribute(std::string_view name, std::string_view value) {
  if (name == "id") {
    SetCommandId(platform::ParseIntLikeAtoi(value));
  } else if (name == "selected") {
    // Given at all means selected; the list is told once it owns the row.
    state_.selected = true;
  } else {
    CListContainerElementUI::SetAttribute(name, value);
  }
}

}  // namespace DuiLib
