/*
 * Keeps the selected and hot state of rows in step with their list and turns it into colours and
 * notifications. Selection can start at either end: a row's Select calls the list's SelectItem,
 * and the list's MoveListSelection calls Select on the row. Each side records its new state before
 * calling the other, and the early return for an unchanged state ends the loop.
 */
#include "kit/list_item_support.h"

#include <algorithm>

#include "kit/paint_manager_ui.h"
#include "kit/render_engine.h"

namespace DuiLib {

bool SelectListItem(CControlUI* row, ListItemState& state, bool select) {
  if (state.selected == select) return true;
  state.selected = select;
  // Only selecting is passed to the list; for deselecting, MoveListSelection clears cur_sel
  // itself.
  if (select && state.owner != nullptr) state.owner->SelectItem(state.index);
  row->Invalidate();
  return true;
}

bool HandleListItemEvent(CControlUI* row, IListItemUI* item, ListItemState& state, TEventUI& event) {
  CPaintManagerUI* manager = row->GetManager();
  switch (event.Type) {
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_RBUTTONDOWN:
      if (row->IsEnabled() && manager != nullptr) {
        // The click notification is sent first; Select then makes the list send itemselect if this
        // row was not the current one.
        manager->SendNotify(row, DUI_MSGTYPE_ITEMCLICK);
        item->Select(true);
        row->Invalidate();
      }
      return true;
    case UIEVENT_DBLCLICK:
      if (row->IsEnabled() && manager != nullptr) manager->SendNotify(row, DUI_MSGTYPE_ITEMDBCLICK);
      return true;
    case UIEVENT_BUTTONUP:
    case UIEVENT_MOUSEMOVE:
      return true;
    case UIEVENT_MOUSEENTER:
      if (row->IsEnabled()) {
        state.hot = true;
        row->Invalidate();
      }
      return true;
    case UIEVENT_MOUSELEAVE:
      // Cleared without asking IsEnabled, since the row may have been disabled while the mouse was
      // over it.
      state.hot = false;
      row->Invalidate();
      return true;
    case UIEVENT_KEYDOWN:
      if (event.chKey == VK_RETURN && row->IsEnabled() && manager != nullptr) {
        manager->SendNotify(row, DUI_MSGTYPE_ITEMDBCLICK);
        return true;
      }
      if (state.owner != nullptr) {
        state.owner->DoEvent(event);
        return true;
      }
      return false;
    case UIEVENT_SCROLLWHEEL:
      if (state.owner != nullptr) {
        state.owner->DoEvent(event);
        return true;
      }
      return false;
    default:
      return false;
  }
}

void PaintListItemBk(cairo_t* cr, CControlUI* row, const ListItemState& state) {
  if (state.owner == nullptr) return;
  const TListInfoUI* info = state.owner->GetListInfo();
  DWORD color = info->dwBkColor;
  const std::string* image = &info->sBkImage;
  // Disabled wins over selected, and selected over hot. Colour and image change as a pair without
  // fallback: a hot row with an empty sHotImage draws no list image, even if sBkImage is set.
  if (!row->IsEnabled()) {
    color = info->dwDisabledBkColor;
    image = &info->sDisabledImage;
  } else if (state.selected) {
    color = info->dwSelectedBkColor;
    image = &info->sSelectedImage;
  } else if (state.hot) {
    color = info->dwHotBkColor;
    image = &info->sHotImage;
  }
  CRenderEngine::DrawColor(cr, row->GetPos(), color);
  if (!image->empty()) row->DrawImage(cr, *image);
  if (info->dwLineColor != 0) {
    const RECT& rc = row->GetPos();
    CRenderEngine::DrawColor(cr, RECT{rc.left, rc.bottom - 1, rc.right, rc.bottom}, info->dwLineColor);
  }
}

DWORD ListItemTextColor(CControlUI* row, const ListItemState& state) {
  const TListInfoUI* info = state.owner != nullptr ? state.owner->GetListInfo() : nullptr;
  CPaintManagerUI* manager = row->GetManager();
  DWORD fallback = manager != nullptr ? manager->GetDefaultFontColor() : 0xFF000000;
  if (info == nullptr) return fallback;
  // Zero means unset. A selected row under the mouse with dwSelectedTextColor 0 goes on to the hot
  // colour, then to dwTextColor, then to the fallback.
  DWORD color = info->dwTextColor;
  if (!row->IsEnabled()) {
    color = info->dwDisabledTextColor != 0 ? info->dwDisabledTextColor
                                           : (manager != nullptr ? manager->GetDefaultDisabledColor() : color);
  } else if (state.selected && info->dwSelectedTextColor != 0) {
    color = info->dwSelectedTextColor;
  } else if (state.hot && info->dwHotTextColor != 0) {
    color = info->dwHotTextColor;
  }
  return color != 0 ? color : fallback;
}

namespace {
IListItemUI* AsListItem(CControlUI* control) {
  return control != nullptr ? static_cast<IListItemUI*>(control->GetInterface("ListItem")) : nullptr;
}
}  // namespace

void ReindexListItems(const IContainerUI& rows, int from) {
  // Controls that are not list items take up a position but get no index.
  for (int i = std::max(0, from); i < rows.GetCount(); ++i) {
    if (IListItemUI* item = AsListItem(rows.GetItemAt(i))) item->SetIndex(i);
  }
}

bool MoveListSelection(const IContainerUI& rows, int& cur_sel, int index) {
  if (IListItemUI* previous = AsListItem(rows.GetItemAt(cur_sel))) {
    cur_sel = -1;
    previous->Select(false);
  }
  cur_sel = -1;
  CControlUI* control = rows.GetItemAt(index);
  IListItemUI* item = AsListItem(control);
  if (item == nullptr || !control->IsVisible() || !control->IsEnabled()) return false;
  // Must be set before Select(true), whose call back into SelectItem then finds its index already
  // current and stops.
  cur_sel = index;
  item->Select(true);
  return true;
}

void ShiftSelectionAfterInsert(int& cur_sel, int index) {
  // Inserting at 3 moves a selection of 3 to 4, because the selected row is pushed down; inserting
  // at 5 leaves it at 3.
  if (cur_sel >= index) ++cur_sel;
}

void ShiftSelectionAfterRemove(int& cur_sel, int index) {
  // With row 3 selected, removing 3 gives -1, removing 1 gives 2, and removing 5 leaves 3.
  if (index == cur_sel) {
    cur_sel = -1;
  } else if (index < cur_sel) {
    --cur_sel;
  }
}

}  // namespace DuiLib
