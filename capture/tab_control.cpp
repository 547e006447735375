/*
 * Keeps a container of titles and a layout of pages in step by applying each insertion and removal
 * to both at the same index. DoInit finds the two containers, and until then the strip counts no
 * tabs and refuses index operations. Changes run the derived class's hooks around them, and
 * ShowTab does the visible part of a selection. Notifications from a title come back through
 * OnTitleNotify into the same RemoveTab and SelectTab that callers use.
 */
#include "capture/tab_control.h"

#include <memory>

#include "capture/tab_title_item.h"
#include "kit/option_ui.h"
#include "kit/tab_layout_ui.h"

namespace capture {

TabControl::TabControl() { SetChildLayoutXML("TabControl.xml"); }

void* TabControl::GetInterface(std::string_view name) {
  if (name == "TabControl" || name == "ChildLayout") return this;
  return CContainerUI::GetInterface(name);
}

void TabControl::DoInit() {
  CChildLayoutUI::DoInit();
  if (DuiLib::CControlUI* titles = FindSubControl("titles")) {
    titles_ = static_cast<DuiLib::IContainerUI*>(titles->GetInterface("IContainer"));
  }
  if (DuiLib::CControlUI* tabs = FindSubControl("tabs")) {
    tabs_ = static_cast<DuiLib::CTabLayoutUI*>(tabs->GetInterface("TabLayout"));
  }
}

int TabControl::GetCount() const { return titles_ != nullptr ? titles_->GetCount() : 0; }

TabTitleItem* TabControl::GetTitleItem(int index) const {
  if (!IsValidIndex(index)) return nullptr;
  return static_cast<TabTitleItem*>(titles_->GetItemAt(index));
}

DuiLib::CControlUI* TabControl::GetPage(int index) const {
  if (!IsValidIndex(index) || tabs_ == nullptr) return nullptr;
  return tabs_->GetItemAt(index);
}

bool TabControl::InsertTab(int index, DuiLib::CControlUI* page, std::string_view title) {
  // Owns the page until tabs_ takes it, so each early return below deletes it.
  std::unique_ptr<DuiLib::CControlUI> owned(page);
  if (titles_ == nullptr || tabs_ == nullptr || index < 0 || index > GetCount()) return false;
  OnBeforeAddTab(index);
  auto item = std::make_unique<TabTitleItem>(title);
  item->SetMaxWidth(kTitleMaxWidth);
  item->OnNotify += DuiLib::MakeDelegate(this, &TabControl::OnTitleNotify);
  if (!titles_->AddAt(item.release(), index)) return false;
  tabs_->AddAt(owned.release(), index);
  OnAfterAddTab(index);
  if (GetCount() == 1) {
    OnBeforeSelectTab(0);
    ShowTab(0);
    current_index_ = 0;
    OnAfterSelectTab(0);
  }
  return true;
}

bool TabControl::RemoveTab(int index) {
  if (!IsValidIndex(index)) return false;
  OnBeforeRemoveTab(index);
  titles_->RemoveAt(index);
  // The hook runs before RemoveAt deletes the page, so it still gets a live object; OnTabRemoved
  // runs when both containers have already closed up.
  OnPageLeaving(tabs_->GetItemAt(index));
  tabs_->RemoveAt(index);
  OnTabRemoved(index);
  if (GetCount() > 0) {
    // With three tabs, closing 2 selects 1 and closing 0 selects the new tab 0. This happens even
    // if another tab was current.
    SelectTab(index > 0 ? index - 1 : 0);
  } else {
    current_index_ = -1;
  }
  return true;
}

bool TabControl::SelectTab(int index) {
  if (!IsValidIndex(index)) return false;
  OnBeforeSelectTab(index);
  if (!ShowTab(index)) return false;
  current_index_ = index;
  OnAfterSelectTab(index);
  return true;
}

bool TabControl::ShowTab(int index) {
  for (int i = 0; i < GetCount(); ++i) {
    // The false asks the option for no select notification, which would come back through
    // OnTitleNotify into SelectTab.
    if (DuiLib::COptionUI* option = GetTitleItem(i)->title_option()) option->Selected(i == index, false);
  }
  return tabs_->SelectItem(index);
}

void TabControl::SetTabTitle(int index, std::string_view text) {
  if (TabTitleItem* item = GetTitleItem(index)) item->SetTitle(text);
}

std::string TabControl::GetFirstTabTitle() const {
  TabTitleItem* item = GetTitleItem(0);
  return item != nullptr ? item->GetTitle() : std::string();
}

void TabControl::RemoveAllTabsQuietly() {
  current_index_ = -1;
  if (titles_ == nullptr || tabs_ == nullptr) return;
  for (int i = 0; i < tabs_->GetCount(); ++i) OnPageLeaving(tabs_->GetItemAt(i));
  titles_->RemoveAll();
  tabs_->RemoveAll();
}

bool TabControl::OnTitleNotify(void* param) {
  const auto* msg = static_cast<const DuiLib::TNotifyUI*>(param);
  if (titles_ == nullptr) return true;
  // The index is looked up at each notification and not stored with the title, because it shifts
  // when earlier tabs come or go.
  const int index = titles_->GetItemIndex(msg->pSender);
  if (msg->sType == "close") {
    RemoveTab(index);
  } else if (msg->sType == "select") {
    SelectTab(index);
  }
  return true;
}

}  // namespace capture
