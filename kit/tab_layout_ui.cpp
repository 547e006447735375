/*
 * Keeps one child visible and gives it the inner area, while cur_sel_ follows that child as others
 * are added or removed around it. Changes to the children or the selection end in ShowSelected,
 * which sets each child's visibility from cur_sel_ and asks for a new layout; SetPos then places
 * what is visible. RemoveAll has no child left to show and only resets the index.
 */
#include "kit/tab_layout_ui.h"

#include "kit/paint_manager_ui.h"
#include "platform/text.h"

namespace DuiLib {

void* CTabLayoutUI::GetInterface(std::string_view name) {
  if (name == "TabLayout") return this;
  return CContainerUI::GetInterface(name);
}

bool CTabLayoutUI::Add(CControlUI* control) { return AddAt(control, GetCount()); }

bool CTabLayoutUI::AddAt(CControlUI* control, int index) {
  if (!CContainerUI::AddAt(control, index)) return false;
  // A waiting "selectedid" wins over the automatic choice of the first visible child. Otherwise a
  // child inserted at or before the selected one moves it up: with 2 selected, inserting at 1
  // makes it 3.
  if (pending_selection_ >= 0 && pending_selection_ == GetItemIndex(control)) {
    cur_sel_ = pending_selection_;
    pending_selection_ = -1;
  } else if (cur_sel_ == -1 && control->IsVisible()) {
    cur_sel_ = GetItemIndex(control);
  } else if (cur_sel_ >= index && GetCount() > 1) {
    ++cur_sel_;
  }
  ShowSelected();
  return true;
}

bool CTabLayoutUI::Remove(CControlUI* control) {
  int index = GetItemIndex(control);
  return index >= 0 && RemoveAt(index);
}

bool CTabLayoutUI::RemoveAt(int index) {
  if (!CContainerUI::RemoveAt(index)) return false;
  if (GetCount() == 0) {
    cur_sel_ = -1;
  } else if (index < cur_sel_) {
    --cur_sel_;
  } else if (index == cur_sel_) {
    // The next child moves into the removed one's place and is selected; after removing the last
    // of three, index 2, the selection becomes 1.
    cur_sel_ = index < GetCount() ? index : GetCount() - 1;
  }
  ShowSelected();
  return true;
}

void CTabLayoutUI::RemoveAll() {
  cur_sel_ = -1;
  CContainerUI::RemoveAll();
}

bool CTabLayoutUI::SelectItem(int index) {
  if (index < 0 || index >= GetCount()) return false;
  if (index == cur_sel_) return true;
  int old = cur_sel_;
  cur_sel_ = index;
  ShowSelected();
  if (manager_ != nullptr) {
    // The focus may be inside the page just hidden, so it is dropped before listeners hear of the
    // change.
    manager_->SetFocus(nullptr);
    manager_->SendNotify(this, DUI_MSGTYPE_TABSELECT, static_cast<WPARAM>(cur_sel_), old);
  }
  return true;
}

void CTabLayoutUI::ShowSelected() {
  for (int i = 0; i < GetCount(); ++i) items_[i]->SetVisible(i == cur_sel_);
  NeedUpdate();
}

void CTabLayoutUI::SetPos(RECT rc, bool needInvalidate) {
  CControlUI::SetPos(rc, needInvalidate);
  RECT inner = GetInnerRect(rc);
  for (auto& item : items_) {
    if (!item->IsVisible()) continue;
    if (item->IsFloat()) {
      SetFloatPos(GetItemIndex(item.get()));
      continue;
    }
    const RECT& pad = item->GetPadding();
    item->SetPos(RECT{inner.left + pad.left, inner.top + pad.top, inner.right - pad.right, inner.bottom - pad.bottom},
                 false);
  }
}

void CTabLayoutUI::SetAttribute(std::string_view name, std::string_view value) {
  if (name == "selectedid") {
    int index = platform::ParseIntLikeAtoi(value);
    if (index >= 0 && index < GetCount()) {
      cur_sel_ = index;
      ShowSelected();
    } else {
      pending_selection_ = index;
    }
  } else {
    CContainerUI::SetAttribute(name, value);
  }
}

}  // namespace DuiLib
