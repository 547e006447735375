/*
 * Gives a container the behaviour of a list row by combining CContainerUI with the shared row
 * helpers, which work on state_. Events go to the row handler first and reach the container only
 * when it declines them. Background painting runs the other way: the container paints first and
 * the list's colours go over it.
 */
#include "kit/list_container_element_ui.h"

#include "kit/paint_manager_ui.h"
#include "kit/render_engine.h"

namespace DuiLib {

void* CListContainerElementUI::GetInterface(std::string_view name) {
  // Cast before the conversion to void*, because the IListItemUI base has its own address and
  // callers cast the pointer straight back to IListItemUI*.
  if (name == "ListItem") return static_cast<IListItemUI*>(this);
  if (name == "ListContainerElement") return this;
  return CContainerUI::GetInterface(name);
}

void CListContainerElementUI::SetOwner(CControlUI* owner) {
  state_.owner_control = owner;
  state_.owner = owner != nullptr ? static_cast<IListOwnerUI*>(owner->GetInterface("IListOwner")) : nullptr;
}

void CListContainerElementUI::DoEvent(TEventUI& event) {
  if (HandleListItemEvent(this, this, state_, event)) return;
  CContainerUI::DoEvent(event);
}

void CListContainerElementUI::PaintBkColor(cairo_t* cr) {
  CContainerUI::PaintBkColor(cr);
  PaintListItemBk(cr, this, state_);
}

void CListContainerElementUI::DrawItemText(cairo_t* cr, const RECT& rc) {
  const TListInfoUI* info = state_.owner != nullptr ? state_.owner->GetListInfo() : nullptr;
  if (text_.empty() || manager_ == nullptr) return;
  RECT text_rc = rc;
  // These defaults serve a row without an owner, whose text is still drawn; text rows draw nothing
  // in that case.
  int font = -1;
  UINT style = DT_SINGLELINE | DT_VCENTER;
  if (info != nullptr) {
    text_rc.left += info->rcTextPadding.left;
    text_rc.right -= info->rcTextPadding.right;
    text_rc.top += info->rcTextPadding.top;
    text_rc.bottom -= info->rcTextPadding.bottom;
    font = info->nFont;
    style = info->uTextStyle;
  }
  DWORD color = ListItemTextColor(this, state_);
  if (info != nullptr && info->bShowHtml) {
    CRenderEngine::DrawHtmlText(cr, manager_, text_rc, text_, color, nullptr, font, style);
  } else {
    CRenderEngine::DrawText(cr, manager_, text_rc, text_, color, font, style);
  }
}

}  // namespace DuiLib
