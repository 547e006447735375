/*
 * Draws list rows made of plain text, with the look taken from the owning list's TListInfoUI.
 * SetOwner links a row to its list; until then there is no info and no text is drawn. Label rows
 * draw text_ over the whole row, while column rows cut it along rcColumn, which the list refreshes
 * in its SetPos.
 */
#include "kit/list_element_ui.h"

#include "kit/paint_manager_ui.h"
#include "kit/render_engine.h"

namespace DuiLib {
namespace {

// Draws one cell's text with the list's font, style and padding.
void DrawCellText(cairo_t* cr, CControlUI* row, const ListItemState& state, RECT rc, std::string_view text) {
  const TListInfoUI* info = state.owner != nullptr ? state.owner->GetListInfo() : nullptr;
  if (info == nullptr || text.empty()) return;
  rc.left += info->rcTextPadding.left;
  rc.right -= info->rcTextPadding.right;
  rc.top += info->rcTextPadding.top;
  rc.bottom -= info->rcTextPadding.bottom;
  // Padding can use up a narrow cell: one from 100 to 106 with 4 on each side gets left 104 and
  // right 102, so nothing is drawn.
  if (IsRectEmpty(rc)) return;
  DWORD color = ListItemTextColor(row, state);
  if (info->bShowHtml) {
    CRenderEngine::DrawHtmlText(cr, row->GetManager(), rc, text, color, nullptr, info->nFont, info->uTextStyle);
  } else {
    CRenderEngine::DrawText(cr, row->GetManager(), rc, text, color, info->nFont, info->uTextStyle);
  }
}

}  // namespace

void* CListElementUI::GetInterface(std::string_view name) {
  if (name == "ListItem") return static_cast<IListItemUI*>(this);
  if (name == "ListElement") return this;
  return CControlUI::GetInterface(name);
}

void CListElementUI::SetOwner(CControlUI* owner) {
  state_.owner_control = owner;
  state_.owner = owner != nullptr ? static_cast<IListOwnerUI*>(owner->GetInterface("IListOwner")) : nullptr;
}

void CListElementUI::SetVisible(bool visible) {
  CControlUI::SetVisible(visible);
  // A hidden row may not stay selected. The flag is cleared first, so the list's Select(false) on
  // this row finds nothing to do; index -1 then leaves the list without a selection, and no
  // itemselect is sent.
  if (!IsVisible() && state_.selected) {
    state_.selected = false;
    if (state_.owner != nullptr) state_.owner->SelectItem(-1);
  }
}

void CListElementUI::DoEvent(TEventUI& event) {
  if (HandleListItemEvent(this, this, state_, event)) return;
  CControlUI::DoEvent(event);
}

void CListElementUI::PaintBkColor(cairo_t* cr) {
  CControlUI::PaintBkColor(cr);
  PaintListItemBk(cr, this, state_);
}

CListLabelElementUI::CListLabelElementUI() = default;

void* CListLabelElementUI::GetInterface(std::string_view name) {
  if (name == "ListLabelElement") return this;
  return CListElementUI::GetInterface(name);
}

SIZE CListLabelElementUI::EstimateSize(SIZE available) {
  SIZE size = CListElementUI::EstimateSize(available);
  // Only a row without a height gets one here. A font size of 12 with padding of 2 above and below
  // gives 12 + 10 + 4 = 26.
  if (size.cy == 0 && manager_ != nullptr) {
    // One line of the list's font with its padding.
    const TListInfoUI* info = state_.owner != nullptr ? state_.owner->GetListInfo() : nullptr;
    const TFontInfo* font = manager_->GetFontInfo(info != nullptr ? info->nFont : -1);
    size.cy = font->iSize + 10 + (info != nullptr ? info->rcTextPadding.top + info->rcTextPadding.bottom : 0);
  }
  return size;
}

void CListLabelElementUI::PaintText(cairo_t* cr) { DrawCellText(cr, this, state_, rc_item_, text_); }

void* CListTextElementUI::GetInterface(std::string_view name) {
  if (name == "ListTextElement") return this;
  return CListLabelElementUI::GetInterface(name);
}

std::string CListTextElementUI::GetText(int column) const {
  if (state_.owner != nullptr) {
    // With a callback the stored texts are not consulted, and the column is passed on unchecked.
    // state_.index must match the row's place in the list, or the callback is asked for another
    // row's text.
    if (IListCallbackUI* callback = state_.owner->GetTextCallback()) {
      return callback->GetItemText(state_.owner_control, state_.index, column);
    }
  }
  if (column < 0 || column >= static_cast<int>(texts_.size())) return std::string();
  return texts_[column];
}

void CListTextElementUI::SetText(int column, std::string_view text) {
  if (column < 0) return;
  // Setting column 3 on a fresh row makes four entries, the first three empty.
  if (column >= static_cast<int>(texts_.size())) texts_.resize(column + 1);
  texts_[column] = text;
  Invalidate();
}

void CListTextElementUI::PaintText(cairo_t* cr) {
  const TListInfoUI* info = state_.owner != nullptr ? state_.owner->GetListInfo() : nullptr;
  if (info == nullptr) return;
  if (info->nColumns == 0) {
    DrawCellText(cr, this, state_, rc_item_, GetText(0));
    return;
  }
  for (int i = 0; i < info->nColumns; ++i) {
    RECT cell{info->rcColumn[i].left, rc_item_.top, info->rcColumn[i].right, rc_item_.bottom};
    RECT visible;
    // Cells outside the area being painted are skipped before GetText, which spares callback
    // calls.
    if (!IntersectRect(&visible, cell, rc_paint_)) continue;
    DrawCellText(cr, this, state_, cell, GetText(i));
  }
}

}  // namespace DuiLib
