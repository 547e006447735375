/*
 * Runs a list as two child controls, a header and a scrolling body, while the public container
 * calls act on the body's rows. Adding a row links it to the list, shifts the selection and
 * renumbers the rows from there on. SetPos places the header before the body and turns the title
 * positions into the columns of text rows. Keys reach DoEvent from rows and body alike and move
 * the selection through SelectItem. The item attributes fill info_, which rows read when they
 * measure and paint.
 */
#include "kit/list_ui.h"

#include <algorithm>

#include "kit/list_header_ui.h"
#include "kit/list_item_support.h"
#include "kit/paint_manager_ui.h"
#include "kit/scroll_bar_ui.h"
#include "platform/text.h"

namespace DuiLib {

CListUI::CListUI() : header_(new CListHeaderUI()), body_(new CListBodyUI(this)) {
  // Qualified calls: our own AddAt would route them into the body.
  CContainerUI::AddAt(header_, 0);
  CContainerUI::AddAt(body_, 1);
  info_.rcTextPadding = RECT{4, 0, 4, 0};
}

void* CListUI::GetInterface(std::string_view name) {
  if (name == "List") return this;
  // Rows cast this void* to IListOwnerUI*, so it must hold the address of that base.
  if (name == "IListOwner") return static_cast<IListOwnerUI*>(this);
  return CVerticalLayoutUI::GetInterface(name);
}

CControlUI* CListUI::GetItemAt(int index) const { return body_->GetItemAt(index); }

int CListUI::GetItemIndex(CControlUI* control) const { return body_->GetItemIndex(control); }

bool CListUI::SetItemIndex(CControlUI* control, int index) {
  int from = body_->GetItemIndex(control);
  if (!body_->SetItemIndex(control, index)) return false;
  // Moving a row from 5 to 2, or from 2 to 5, changes indexes 2 to 5, so numbering restarts at the
  // smaller of the two.
  Reindex(std::min(from, index));
  return true;
}

int CListUI::GetCount() const { return body_->GetCount(); }

bool CListUI::Add(CControlUI* control) { return AddAt(control, GetCount()); }

bool CListUI::AddAt(CControlUI* control, int index) {
  if (control == nullptr) return false;
  if (control->GetInterface("ListHeader") != nullptr) {
    // A header from the layout replaces ours, keeping its columns.
    auto* header = static_cast<CListHeaderUI*>(control);
    // The titles are taken out before the old header is removed, and release hands each one to the
    // new header.
    while (header_->GetCount() > 0) {
      auto item = header_->TakeAt(0);
      header->Add(item.release());
    }
    // Qualified, because the list's own GetItemIndex searches the rows in the body.
    int at = CContainerUI::GetItemIndex(header_);
    CContainerUI::RemoveAt(at);
    header_ = header;
    return CContainerUI::AddAt(header, 0);
  }
  if (control->GetInterface("ListHeaderItem") != nullptr) return header_->Add(control);
  if (!body_->AddAt(control, index)) return false;
  // Controls that are not list items are accepted as rows too, but get no owner.
  if (auto* item = static_cast<IListItemUI*>(control->GetInterface("ListItem"))) item->SetOwner(this);
  ShiftSelectionAfterInsert(cur_sel_, index);
  Reindex(index);
  return true;
}

bool CListUI::Remove(CControlUI* control) {
  int index = GetItemIndex(control);
  return index >= 0 && RemoveAt(index);
}

bool CListUI::RemoveAt(int index) {
  if (!body_->RemoveAt(index)) return false;
  ShiftSelectionAfterRemove(cur_sel_, index);
  Reindex(index);
  return true;
}

void CListUI::RemoveAll() {
  // The selection is dropped without an itemselect, and the header keeps its titles.
  cur_sel_ = -1;
  body_->RemoveAll();
}

void CListUI::Reindex(int from) { ReindexListItems(*body_, from); }

bool CListUI::SelectItem(int index, bool take_focus) {
  // Also ends the call that comes back from the row's Select, since cur_sel_ holds the new index
  // by then.
  if (index == cur_sel_) return true;
  int old = cur_sel_;
  // Index -1 ends here: the old row is deselected, false is returned and no notification is sent.
  // The old index was saved above because this call overwrites cur_sel_.
  if (!MoveListSelection(*body_, cur_sel_, index)) return false;
  EnsureVisible(index);
  if (take_focus) GetItemAt(index)->SetFocus();
  if (manager_ != nullptr) manager_->SendNotify(this, DUI_MSGTYPE_ITEMSELECT, static_cast<WPARAM>(index), old);
  return true;
}

void CListUI::EnsureVisible(int index) {
  CControlUI* item = GetItemAt(index);
  if (item == nullptr || manager_ == nullptr) return;
  // Rows may have been added or resized since the last layout, so positions are brought up to date
  // before they are read.
  manager_->UpdateLayout();
  const RECT& body = body_->GetPos();
  RECT rc = item->GetPos();
  RECT inner = body;
  const RECT& inset = body_->GetInset();
  inner.top += inset.top;
  inner.bottom -= inset.bottom;
  if (CScrollBarUI* bar = body_->GetHorizontalScrollBar(); bar != nullptr && bar->IsVisible()) {
    inner.bottom -= bar->GetFixedHeight();
  }
  SIZE pos = body_->GetScrollPos();
  // With a view from 100 to 300, a row starting at 80 lowers the scroll position by 20, and one
  // ending at 320 raises it by 20. A row fully in view causes no scrolling.
  if (rc.top < inner.top) {
    body_->SetScrollPos(SIZE{pos.cx, pos.cy - (inner.top - rc.top)});
  } else if (rc.bottom > inner.bottom) {
    body_->SetScrollPos(SIZE{pos.cx, pos.cy + (rc.bottom - inner.bottom)});
  }
}

SIZE CListUI::GetScrollPos() const { return body_->GetScrollPos(); }

SIZE CListUI::GetScrollRange() const { return body_->GetScrollRange(); }

void CListUI::SetScrollPos(SIZE pos) { body_->SetScrollPos(pos); }

void CListUI::SetPos(RECT rc, bool needInvalidate) {
  // Bypasses the vertical layout's SetPos, since header and body are placed by hand below.
  CControlUI::SetPos(rc, needInvalidate);
  RECT inner = GetInnerRect(rc);
  int header_height = 0;
  if (header_->IsVisible()) header_height = header_->EstimateSize(SIZE{RectWidth(inner), RectHeight(inner)}).cy;
  // A hidden header is still laid out, with no height, for its columns.
  header_->SetPos(RECT{inner.left, inner.top, inner.right, inner.top + header_height}, false);
  body_->SetPos(RECT{inner.left, inner.top + header_height, inner.right, inner.bottom}, false);
  info_.nColumns = std::min(header_->GetCount(), UILIST_MAX_COLUMNS);
  // Columns follow the horizontal scroll: a title from 100 to 180 with an offset of 30 gives a
  // column from 70 to 150.
  const int scroll_x = body_->GetScrollPos().cx;
  for (int i = 0; i < info_.nColumns; ++i) {
    CControlUI* column = header_->GetItemAt(i);
    RECT pos = column->GetPos();
    // A hidden column keeps its slot with zero width, so the columns after it keep their numbers
    // for GetText.
    info_.rcColumn[i] = column->IsVisible() ? OffsetRect(pos, -scroll_x, 0) : RECT{pos.left, 0, pos.left, 0};
  }
}

void CListUI::DoEvent(TEventUI& event) {
  // With nothing selected, up gives max(0, -2) = 0 and down gives -1 + 1 = 0, so both start at the
  // first row. In an empty list down and end give -1, which equals cur_sel_ and changes nothing.
  if (event.Type == UIEVENT_KEYDOWN && IsEnabled()) {
    switch (event.chKey) {
      case VK_UP:
        SelectItem(std::max(0, cur_sel_ - 1), true);
        return;
      case VK_DOWN:
        SelectItem(std::min(GetCount() - 1, cur_sel_ + 1), true);
        return;
      case VK_HOME:
        SelectItem(0, true);
        return;
      case VK_END:
        SelectItem(GetCount() - 1, true);
        return;
      default:
        break;
    }
  }
  // A wheel turn scrolls the body when it can; otherwise it goes on up to
  // the list's parent, never back down to the body that passed it here.
  if (event.Type == UIEVENT_SCROLLWHEEL && body_->CanScrollByWheel()) {
    body_->DoEvent(event);
    return;
  }
  CVerticalLayoutUI::DoEvent(event);
}

void CListUI::SetAttribute(std::string_view name, std::string_view value) {
  using platform::ParseIntLikeAtoi;
  if (name == "header") {
    header_->SetVisible(value != "hidden" && value != "false");
  } else if (name == "headerbkimage") {
    header_->SetBkImage(value);
  } else if (name == "vscrollbar" || name == "hscrollbar" || name == "vscrollbarstyle" ||
             name == "hscrollbarstyle" || name == "childpadding") {
    // The body holds the rows and does the scrolling, so these settings belong to it.
    body_->SetAttribute(name, value);
  } else if (name == "itemfont") {
    info_.nFont = ParseIntLikeAtoi(value);
  } else if (name == "itemalign") {
    // Both bits are cleared first so that a later itemalign replaces an earlier one; the other
    // style bits stay. A value with neither word leaves the text left-aligned.
    info_.uTextStyle &= ~(DT_CENTER | DT_RIGHT);
    if (value.find("center") != std::string_view::npos) info_.uTextStyle |= DT_CENTER;
    if (value.find("right") != std::string_view::npos) info_.uTextStyle |= DT_RIGHT;
  } else if (name == "itemendellipsis") {
    info_.uTextStyle = ParseBool(value) ? info_.uTextStyle | DT_END_ELLIPSIS : info_.uTextStyle & ~DT_END_ELLIPSIS;
  } else if (name == "itemtextpadding") {
    info_.rcTextPadding = ParseRect(value);
  } else if (name == "itemtextcolor") {
    info_.dwTextColor = ParseColor(value);
  } else if (name == "itembkcolor") {
    info_.dwBkColor = ParseColor(value);
  } else if (name == "itembkimage") {
    info_.sBkImage = value;
  } else if (name == "itemselectedtextcolor") {
    info_.dwSelectedTextColor = ParseColor(value);
  } else if (name == "itemselectedbkcolor") {
    info_.dwSelectedBkColor = ParseColor(value);
  } else if (name == "itemselectedimage") {
    info_.sSelectedImage = value;
  } else if (name == "itemhottextcolor") {
    info_.dwHotTextColor = ParseColor(value);
  } else if (name == "itemhotbkcolor") {
    info_.dwHotBkColor = ParseColor(value);
  } else if (name == "itemhotimage") {
    info_.sHotImage = value;
  } else if (name == "itemdisabledtextcolor") {
    info_.dwDisabledTextColor = ParseColor(value);
  } else if (name == "itemdisabledbkcolor") {
    info_.dwDisabledBkColor = ParseColor(value);
  } else if (name == "itemdisabledimage") {
    info_.sDisabledImage = value;
  } else if (name == "itemlinecolor") {
    info_.dwLineColor = ParseColor(value);
  } else if (name == "itemshowhtml") {
    info_.bShowHtml = ParseBool(value);
  } else {
    CVerticalLayoutUI::SetAttribute(name, value);
  }
}

void CListBodyUI::DoEvent(TEventUI& event) {
  // Keys go up to the list because it owns the selection. A wheel turn is handled here, as the
  // list sends it down to this body.
  if (event.Type == UIEVENT_KEYDOWN && owner_ != nullptr) {
    owner_->DoEvent(event);
    return;
  }
  CVerticalLayoutUI::DoEvent(event);
}

}  // namespace DuiLib
