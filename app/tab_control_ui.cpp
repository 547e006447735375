/*
 * Keeps a strip of titles and a stack of pages in step, so that the title and the page at one
 * index are added and removed together. BindTabParts finds both parts by name and must succeed
 * before tabs can be added; until then the operations report failure or do nothing. Removing the
 * shown tab first selects a neighbour, and the page layout then corrects its own selection as the
 * indexes shift. The chart strip also listens to its titles and turns a double click into a
 * request to the main window.
 */
#include "app/tab_control_ui.h"

#include <algorithm>

#include <memory>

#include "app/main_window_link.h"
#include "app/tab_title_item_ui.h"
#include "kit/option_ui.h"
#include "kit/paint_manager_ui.h"

namespace app {
namespace {

constexpr std::string_view kTitleOptionName = "titleBtn";

// Gives null both for a missing control and for one that is not an option.
DuiLib::COptionUI* AsOption(DuiLib::CControlUI* control) {
  return control != nullptr ? static_cast<DuiLib::COptionUI*>(control->GetInterface("Option")) : nullptr;
}

}  // namespace

void* TabControlUI::GetInterface(std::string_view name) {
  if (name == "TabControl") return this;
  return CVerticalLayoutUI::GetInterface(name);
}

void TabControlUI::BindTabParts(const TabPartNames& names) {
  titles_name_ = names.titles;
  page_layout_name_ = names.pages;
  // A strip that has not joined a window yet looks in the main window's manager instead.
  DuiLib::CPaintManagerUI* manager = manager_ != nullptr ? manager_ : main_manager_;
  // Both pointers are cleared first, so a name that is not found cannot leave the part from an
  // earlier binding in use.
  titles_ = nullptr;
  page_layout_ = nullptr;
  if (manager != nullptr) {
    if (DuiLib::CControlUI* titles = manager->FindControl(titles_name_)) {
      titles_ = static_cast<DuiLib::CContainerUI*>(titles->GetInterface("Container"));
    }
    if (DuiLib::CControlUI* pages = manager->FindControl(page_layout_name_)) {
      page_layout_ = static_cast<DuiLib::CTabLayoutUI*>(pages->GetInterface("TabLayout"));
    }
  }
  OnTabPartsBound();
}

bool TabControlUI::AddTab(DuiLib::CControlUI* title, DuiLib::CControlUI* page) {
  // Ownership is taken before the check, so a refused pair is freed here and the caller must not
  // touch it again.
  std::unique_ptr<DuiLib::CControlUI> owned_title(title);
  std::unique_ptr<DuiLib::CControlUI> owned_page(page);
  if (titles_ == nullptr || page_layout_ == nullptr) return false;
  titles_->Add(owned_title.release());
  page_layout_->Add(owned_page.release());
  return true;
}

int TabControlUI::GetCount() const {
  if (titles_ == nullptr || page_layout_ == nullptr) return 0;
  return page_layout_->GetCount();
}

// Callers must have checked that both parts are bound. The title is selected as well as the page,
// since selecting one is not relied on to change the other.
void TabControlUI::ShowTab(int index) {
  if (index >= 0) page_layout_->SelectItem(index);
  DuiLib::CControlUI* title = titles_->GetItemAt(index);
  DuiLib::COptionUI* option = nullptr;
  if (auto* item = dynamic_cast<TabTitleItemUI*>(title)) option = item->GetTitleOption();
  // Titles that are not TabTitleItemUI are searched for an option with the agreed name.
  if (option == nullptr && title != nullptr && manager_ != nullptr) {
    option = AsOption(manager_->FindSubControlByName(title, kTitleOptionName));
  }
  if (option != nullptr) option->Selected(true);
}

bool TabControlUI::RemoveAt(int index) {
  if (titles_ == nullptr || page_layout_ == nullptr) return false;
  const int count = GetCount();
  if (index < 0 || index >= count) return false;
  // The only tab has no neighbour to show. With three tabs, removing the shown tab 2 shows tab 1,
  // and removing the shown tab 0 shows tab 1, which then moves down to index 0.
  if (count > 1 && manager_ != nullptr) {
    DuiLib::CControlUI* title = titles_->GetItemAt(index);
    DuiLib::CControlUI* search_root = title != nullptr ? title : manager_->GetRoot();
    DuiLib::COptionUI* option = AsOption(manager_->FindSubControlByName(search_root, kTitleOptionName));
    // The shown tab is going: its neighbour shows first, so the strip
    // never stands without a shown tab.
    if (option != nullptr && option->IsSelected()) ShowTab(index == count - 1 ? index - 1 : index + 1);
  }
  titles_->RemoveAt(index);
  page_layout_->RemoveAt(index);
  return true;
}

void TabControlUI::RemoveAll() {
  if (titles_ == nullptr || page_layout_ == nullptr) return;
  titles_->RemoveAll();
  page_layout_->RemoveAll();
}

TabChartUI::~TabChartUI() {
  OnNotify -= this;
  if (watched_titles_ != nullptr) watched_titles_->OnEvent -= this;
}

void* TabChartUI::GetInterface(std::string_view name) {
  if (name == "TabChart") return this;
  return TabControlUI::GetInterface(name);
}

// The flag keeps a repeated DoInit from subscribing twice. The last call picks up titles that were
// bound before this point.
void TabChartUI::DoInit() {
  TabControlUI::DoInit();
  if (!listening_) {
    listening_ = true;
    OnNotify += DuiLib::MakeDelegate(this, &TabChartUI::OnOwnNotify);
  }
  OnTabPartsBound();
}

// Moves the subscription from the old titles container to the new one. Unchanged titles are left
// alone, or one double click would be reported twice.
void TabChartUI::OnTabPartsBound() {
  if (!listening_ || GetTitles() == watched_titles_) return;
  if (watched_titles_ != nullptr) watched_titles_->OnEvent -= this;
  watched_titles_ = GetTitles();
  if (watched_titles_ != nullptr) watched_titles_->OnEvent += DuiLib::MakeDelegate(this, &TabChartUI::OnTitlesEvent);
}

bool TabChartUI::OnTitlesEvent(void* param) {
  auto* event = static_cast<DuiLib::TEventUI*>(param);
  if (event->Type == DuiLib::UIEVENT_DBLCLICK && IsEnabled() && manager_ != nullptr) {
    manager_->SendNotify(this, "double_click");
  }
  return true;
}

// The toggle hangs on the notification, not on the mouse event, so a "double_click" sent for the
// strip by other code toggles the area too.
bool TabChartUI::OnOwnNotify(void* param) {
  auto* msg = static_cast<DuiLib::TNotifyUI*>(param);
  if (msg->pSender != this || msg->sType != "double_click") return true;
  if (IMainWindowLink* main_window = GetMainWindowLink()) main_window->ToggleChartArea();
  return true;
}

void* CustomTabLayoutUI::GetInterface(std::string_view name) {
  if (name == "CustomTabLayout") return this;
  return CTabLayoutUI::GetInterface(name);
}

bool CustomTabLayoutUI::RemoveAt(int index) {
  // Read before the removal, because the cases below compare against the old selection.
  const int selected = cur_sel_;
  if (!CContainerUI::RemoveAt(index)) return false;
  if (GetCount() == 0) {
    cur_sel_ = -1;
  } else if (index == selected) {
    // The page that takes the removed one's place shows (the one before it
    // when the last page went), announced as a new selection.
    cur_sel_ = -1;
    // With pages 0 to 2 and page 2 removed while shown, two remain and page 1 is selected.
    // Removing the shown page 1 selects index 1 again, which now holds the former page 2.
    if (!SelectItem(index < GetCount() ? index : GetCount() - 1)) ShowSelected();
    return true;
  } else if (index < selected) {
    // The same page stays shown under a lower index: selected 2, removed 0, gives 1.
    cur_sel_ = selected - 1;
  }
  ShowSelected();
  return true;
}

void ChartVerticalLayoutUI::SetPos(DuiLib::RECT rc, bool needInvalidate) {
  // The limit is renewed on each placement, before the base class uses it. A parent of 400 gives
  // 396; one of 3 gives 0 instead of -1.
  if (parent_ != nullptr) SetMaxHeight(std::max(0, parent_->GetHeight() - kParentMargin));
  CVerticalLayoutUI::SetPos(rc, needInvalidate);
}

}  // namespace app
