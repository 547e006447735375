/*
 * Keeps the items as container children but places and paints only the closed box in the window;
 * separate methods place, paint and hit-test the items for the open list. The selection is an
 * index, -1 for none, which adding and removing items must keep in step. Arrow keys, the wheel and
 * item clicks all go through SelectItem, which closes an open list, moves the selection and sends
 * the notification.
 */
#include "kit/combo_ui.h"

#include <algorithm>

#include "kit/list_item_support.h"
#include "kit/paint_manager_ui.h"
#include "kit/render_engine.h"
#include "platform/text.h"

namespace DuiLib {
namespace {
// GetText returns a reference, so the empty answer needs a string that outlives the call.
const std::string kNoText;
}  // namespace

CComboUI::CComboUI() {
  rc_text_padding_ = RECT{4, 0, 4, 0};
  info_.rcTextPadding = RECT{4, 0, 4, 0};
}

void* CComboUI::GetInterface(std::string_view name) {
  if (name == "Combo") return this;
  // The cast matters because the result is a void pointer: the caller turns it back into an
  // IListOwnerUI, whose part of this object may lie at another address than the object itself.
  if (name == "IListOwner") return static_cast<IListOwnerUI*>(this);
  return CContainerUI::GetInterface(name);
}

bool CComboUI::Add(CControlUI* control) { return AddAt(control, GetCount()); }

bool CComboUI::AddAt(CControlUI* control, int index) {
  if (!CContainerUI::AddAt(control, index)) return false;
  // Controls that do not answer to "ListItem" are accepted as children too; they just get no
  // owner.
  if (auto* item = static_cast<IListItemUI*>(control->GetInterface("ListItem"))) item->SetOwner(this);
  // The selection is held by position, so an insertion before it must move it: with item 2
  // selected, an insertion at 0 makes that item number 3. The items from the insertion point on
  // have new numbers as well.
  ShiftSelectionAfterInsert(cur_sel_, index);
  ReindexListItems(*this, index);
  return true;
}

bool CComboUI::Remove(CControlUI* control) {
  int index = GetItemIndex(control);
  // Goes through RemoveAt so that the selection and the item numbers are corrected here too.
  return index >= 0 && RemoveAt(index);
}

bool CComboUI::RemoveAt(int index) {
  if (!CContainerUI::RemoveAt(index)) return false;
  ShiftSelectionAfterRemove(cur_sel_, index);
  ReindexListItems(*this, index);
  return true;
}

void CComboUI::RemoveAll() {
  // Reset first, so that no index to a vanished item is left while the children go.
  cur_sel_ = -1;
  CContainerUI::RemoveAll();
}

const std::string& CComboUI::GetText() const {
  CControlUI* selected = GetItemAt(cur_sel_);
  return selected != nullptr ? selected->GetText() : kNoText;
}

bool CComboUI::SelectItem(int index, bool take_focus) {
  if (drop_down_ != nullptr) {
    IComboDropDown* open = drop_down_;
    // Cleared before the call, so anything that comes back here during the closing finds no open
    // list and does not close it twice. This block precedes the comparison below because choosing
    // the current item again must also close the list.
    drop_down_ = nullptr;
    open->CloseDropDown();
  }
  if (index == cur_sel_) return true;
  // Saved before the move so the notification can carry both the new index and the old one, which
  // is -1 when nothing was selected.
  int old = cur_sel_;
  if (!MoveListSelection(*this, cur_sel_, index)) return false;
  if (take_focus) SetFocus();
  Invalidate();
  if (manager_ != nullptr) manager_->SendNotify(this, DUI_MSGTYPE_ITEMSELECT, static_cast<WPARAM>(index), old);
  return true;
}

bool CComboUI::Activate() {
  if (!CControlUI::Activate()) return false;
  // An open list is left as it is: no second opening and no second notification, yet the
  // activation counts as successful.
  if (drop_down_ != nullptr) return true;
  if (manager_ != nullptr) {
    if (manager_->GetHost() != nullptr) manager_->GetHost()->OpenDropDown(this);
    manager_->SendNotify(this, DUI_MSGTYPE_DROPDOWN);
  }
  return true;
}

int CComboUI::PlaceDropDownItems(const RECT& area, int scroll) {
  // Scrolling shifts the first item up. With area.top 100, scroll 30 and three items of 24, the
  // tops are 70, 94 and 118 and the running top ends at 142; the result is 142 + 30 - 100 = 72,
  // independent of the scroll. Hidden items take no space.
  int top = area.top - scroll;
  for (int i = 0; i < GetCount(); ++i) {
    CControlUI* item = GetItemAt(i);
    if (!item->IsVisible()) continue;
    const int height = item->GetFixedHeight() > 0 ? item->GetFixedHeight() : 24;
    item->SetPos(RECT{area.left, top, area.right, top + height}, false);
    top += height;
  }
  return top + scroll - area.top;  // the height of all items
}

void CComboUI::PaintDropDownItems(cairo_t* cr, const RECT& area) {
  // Scrolled items can stick out of the area, so drawing is clipped to it; the save and restore
  // keep the clip from affecting later drawing.
  cairo_save(cr);
  cairo_rectangle(cr, area.left, area.top, RectWidth(area), RectHeight(area));
  cairo_clip(cr);
  for (int i = 0; i < GetCount(); ++i) {
    CControlUI* item = GetItemAt(i);
    if (item->IsVisible()) item->DoPaint(cr, area);
  }
  cairo_restore(cr);
}

int CComboUI::DropDownItemAt(POINT pt) const {
  for (int i = 0; i < GetCount(); ++i) {
    CControlUI* item = GetItemAt(i);
    // Uses the rectangles PlaceDropDownItems set last, scroll included, so it must have run first.
    // Hidden items are skipped because they keep an outdated rectangle.
    if (item->IsVisible() && PtInRect(item->GetPos(), pt)) return i;
  }
  return -1;
}

void CComboUI::ClickDropDownItem(int index) {
  CControlUI* item = GetItemAt(index);
  if (item == nullptr || !item->IsEnabled()) return;
  // Sent before SelectItem, so the click is announced while the old selection still stands. It
  // goes out even when the item is already selected, where SelectItem sends nothing.
  if (manager_ != nullptr) manager_->SendNotify(item, DUI_MSGTYPE_ITEMCLICK);
  SelectItem(index);
}

void CComboUI::SetPos(RECT rc, bool needInvalidate) {
  // The items live in the drop-down; here only the box is placed.
  CControlUI::SetPos(rc, needInvalidate);
}

// Goes past CContainerUI, as SetPos does, because the children's rectangles belong to the open
// list and not to the box.
void CComboUI::DoPaint(cairo_t* cr, const RECT& rcPaint) { CControlUI::DoPaint(cr, rcPaint); }

void CComboUI::PaintStatusImage(cairo_t* cr) {
  // The states are tried in turn, not exclusively: a pushed and hot combo without a pushed image
  // shows its hot image, and the normal image is the last resort.
  if (!IsEnabled() && !disabled_image_.empty() && DrawImage(cr, disabled_image_)) return;
  if ((button_state_ & UISTATE_PUSHED) != 0 && !pushed_image_.empty() && DrawImage(cr, pushed_image_)) return;
  if ((button_state_ & UISTATE_HOT) != 0 && !hot_image_.empty() && DrawImage(cr, hot_image_)) return;
  if (IsFocused() && !focused_image_.empty() && DrawImage(cr, focused_image_)) return;
  if (!normal_image_.empty()) DrawImage(cr, normal_image_);
}

void CComboUI::PaintText(cairo_t* cr) {
  const std::string& text = GetText();
  if (text.empty() || manager_ == nullptr) return;
  RECT rc{rc_item_.left + rc_text_padding_.left, rc_item_.top + rc_text_padding_.top,
          rc_item_.right - rc_text_padding_.right, rc_item_.bottom - rc_text_padding_.bottom};
  // The item text colour also colours the box, with 0 meaning "not set"; a disabled box ignores
  // it.
  DWORD color = IsEnabled() ? (info_.dwTextColor != 0 ? info_.dwTextColor : manager_->GetDefaultFontColor())
                            : manager_->GetDefaultDisabledColor();
  UINT style = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS;
  if (info_.bShowHtml) {
    CRenderEngine::DrawHtmlText(cr, manager_, rc, text, color, nullptr, info_.nFont, style);
  } else {
    CRenderEngine::DrawText(cr, manager_, rc, text, color, info_.nFont, style);
  }
}

void CComboUI::DoEvent(TEventUI& event) {
  switch (event.Type) {
    case UIEVENT_BUTTONDOWN:
      if (IsEnabled()) {
        Activate();
        button_state_ |= UISTATE_PUSHED | UISTATE_CAPTURED;
        Invalidate();
      }
      return;
    case UIEVENT_BUTTONUP:
      button_state_ &= ~(UISTATE_PUSHED | UISTATE_CAPTURED);
      Invalidate();
      return;
    case UIEVENT_MOUSEMOVE:
      return;
    case UIEVENT_KEYDOWN:
      switch (event.chKey) {
        case VK_UP:
          // Clamped at 0, so Up with nothing selected (-1) asks for the first item.
          SelectItem(std::max(0, cur_sel_ - 1));
          return;
        case VK_DOWN:
          // Stops at the last item: with three items and index 2, min(2, 3) stays 2 and nothing is
          // sent. In an empty combo the result is -1, equal to the current selection, so nothing
          // happens either.
          SelectItem(std::min(GetCount() - 1, cur_sel_ + 1));
          return;
        case VK_F1 + 3:  // F4 opens the list, as in every system combo
          Activate();
          return;
        default:
          break;
      }
      break;
    case UIEVENT_SCROLLWHEEL:
      // The wheel steps the selection by one with the same limits as the arrow keys, and like them
      // closes an open list.
      SelectItem(event.wParam == SB_LINEUP ? std::max(0, cur_sel_ - 1) : std::min(GetCount() - 1, cur_sel_ + 1));
      return;
    case UIEVENT_MOUSEENTER:
      button_state_ |= UISTATE_HOT;
      Invalidate();
      return;
    case UIEVENT_MOUSELEAVE:
      button_state_ &= ~UISTATE_HOT;
      Invalidate();
      return;
    default:
      break;
  }
  CContainerUI::DoEvent(event);
}

void CComboUI::SetAttribute(std::string_view name, std::string_view value) {
  if (name == "textpadding") {
    // Pads only the text in the box; "itemtextpadding" is stored apart in info_.
    rc_text_padding_ = ParseRect(value);
  } else if (name == "normalimage") {
    normal_image_ = value;
  } else if (name == "hotimage") {
    hot_image_ = value;
  } else if (name == "pushedimage") {
    pushed_image_ = value;
  } else if (name == "focusedimage") {
    focused_image_ = value;
  } else if (name == "disabledimage") {
    disabled_image_ = value;
  } else if (name == "dropbox") {
    drop_box_attributes_ = value;
  } else if (name == "dropboxsize") {
    drop_box_size_ = ParseSize(value);
  } else if (name == "itemtextcolor") {
    // This colour, "itemshowhtml" and "itemfont" also style the text of the closed box, since
    // PaintText reads them from info_.
    info_.dwTextColor = ParseColor(value);
  } else if (name == "itemselectedbkcolor") {
    info_.dwSelectedBkColor = ParseColor(value);
  } else if (name == "itemhotbkcolor") {
    info_.dwHotBkColor = ParseColor(value);
  } else if (name == "itembkcolor") {
    info_.dwBkColor = ParseColor(value);
  } else if (name == "itemshowhtml") {
    info_.bShowHtml = ParseBool(value);
  } else if (name == "itemfont") {
    info_.nFont = platform::ParseIntLikeAtoi(value);
  } else if (name == "itemtextpadding") {
    info_.rcTextPadding = ParseRect(value);
  } else {
    CContainerUI::SetAttribute(name, value);
  }
}

}  // namespace DuiLib
