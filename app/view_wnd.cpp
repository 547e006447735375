/*
 * Shows the browsing history on a fixed set of buttons and fits the visible columns to the width
 * at hand. InitViewWnd looks up the controls and fills the buttons; visits and scripts then change
 * only the history, and the buttons follow when RefreshHistoryButtons is called. Button i maps to
 * entry i % 4, of the page list for the first four and of the script list for the rest, and
 * filling and removing share that mapping. Size events take a separate path that touches only the
 * zone's width and the fourth and eighth buttons.
 */
#include "app/view_wnd.h"

#include "app/history_button_ui.h"
#include "app/main_window_link.h"
#include "kit/control_ui.h"
#include "kit/paint_manager_ui.h"

namespace app {
namespace {

// The gap between the two limits keeps the layout steady: at 880 a shown fourth column stays and a
// hidden one stays hidden.
constexpr int kWideFrom = 882;    // the parent's width that shows four columns
constexpr int kNarrowUpTo = 873;  // the parent's width that shows three
constexpr int kWideZone = 862;
constexpr int kNarrowZone = 652;
constexpr const char* kWhole = "' source='0,0,188,116' dest='3,3,191,119'";
constexpr const char* kCutByTwo = "' source='2,2,190,118' dest='3,3,191,119'";

}  // namespace

ViewWnd::ViewWnd(BrowsingHistory::SiteIconStarter start_icon)
    : history_(std::make_shared<BrowsingHistory>(std::move(start_icon))) {}

ViewWnd::~ViewWnd() {
  // The controls hold delegates that point at this object, so they are taken off here. This
  // touches the controls, so the window has to outlive the pane.
  if (button_zone_ != nullptr) button_zone_->OnSize -= this;
  if (zone_parent_ != nullptr) zone_parent_->OnSize -= this;
}

void ViewWnd::InitViewWnd(DuiLib::CPaintManagerUI* manager) {
  manager_ = manager;
  view_tab_ = manager->FindControl("ViewTab");
  history_pane_ = manager->FindControl("HistoryPane");
  button_zone_ = manager->FindControl("ButtonZone");
  for (int i = 0; i < kButtonCount; ++i) {
    DuiLib::CControlUI* control = manager->FindControl("HistoryBtn_" + std::to_string(i));
    // A slot stays null when the layout lacks the button; the code that fills and hides buttons
    // checks for that.
    buttons_[i] = control != nullptr ? static_cast<HistoryButtonUI*>(control->GetInterface("HistoryButton")) : nullptr;
  }
  if (button_zone_ != nullptr) {
    button_zone_->OnSize += DuiLib::MakeDelegate(this, &ViewWnd::OnButtonZoneSize);
    // A zone of fixed width keeps its size while its parent narrows: the
    // parent's size is followed too.
    zone_parent_ = button_zone_->GetParent();
    if (zone_parent_ != nullptr) zone_parent_->OnSize += DuiLib::MakeDelegate(this, &ViewWnd::OnButtonZoneSize);
  }
  if (IMainWindowLink* main_window = GetMainWindowLink()) {
    // The handle is read once: a main window that gets its handle later needs another call of
    // InitViewWnd.
    history_->SetNotifyWindow(main_window->GetMainWindowHandle());
  }
  RefreshHistoryButtons();
}

HistoryButtonUI* ViewWnd::GetHistoryButton(int index) const {
  return index >= 0 && index < kButtonCount ? buttons_[index] : nullptr;
}

void ViewWnd::VisitPage(std::string_view url, std::string_view title, std::string_view image_path) {
  history_->VisitPage(url, title, image_path);
}

void ViewWnd::AddScriptHistoryEntry(std::string_view path, std::string_view title, std::string_view image) {
  history_->AddScriptHistoryEntry(path, title, image);
}

void ViewWnd::RemoveHistoryEntry(const std::string& url) {
  // Only what a button shows can be removed, and the button tells the list.
  for (int i = 0; i < kButtonCount; ++i) {
    const auto& list = i < kPageButtons ? history_->GetPageList() : history_->GetScriptList();
    // Button 5 gives position 1, looked up in the script list.
    const size_t position = static_cast<size_t>(i % kPageButtons);
    if (position >= list.size() || list[position].Url != url) continue;
    history_->RemoveEntry(i < kPageButtons ? BrowsingHistory::kPageEntry : BrowsingHistory::kScriptEntry, url);
    RefreshHistoryButtons();
    // Stops at the first match, so an address in both lists loses only its page entry in one call.
    return;
  }
}

std::string ViewWnd::PageEntryImage(const HistoryItem& item) {
  // These two names are taken as they are, with no check for a file on disk.
  if (item.ImagePath == "kestrin.png" || item.ImagePath == "tavimo.png") return "file='" + item.ImagePath + kWhole;
  std::error_code ignored;
  // The error_code overload keeps a path that cannot be examined from throwing; such an entry gets
  // the default image.
  if (!item.ImagePath.empty() && std::filesystem::is_regular_file(item.ImagePath, ignored)) {
    return "file='" + item.ImagePath + kCutByTwo;
  }
  return std::string("file='thumb_default.png").append(kWhole);
}

std::string ViewWnd::ScriptEntryImage(const HistoryItem& item) { return "file='" + item.ImagePath + kWhole; }

std::string ViewWnd::BlankEntryImage() { return std::string("file='thumb_blank.png").append(kWhole); }

void ViewWnd::RefreshHistoryButtons() {
  for (int i = 0; i < kButtonCount; ++i) {
    HistoryButtonUI* button = buttons_[i];
    if (button == nullptr) continue;
    button->ClearHistoryEntry();
    const bool pages = i < kPageButtons;
    const auto& list = pages ? history_->GetPageList() : history_->GetScriptList();
    const size_t position = static_cast<size_t>(i % kPageButtons);
    if (position >= list.size()) {
      button->SetEntryType(HistoryButtonUI::kPageEntry);
      button->SetHistoryEntry("", "", BlankEntryImage());
      continue;
    }
    const HistoryItem& item = list[position];
    button->SetEntryType(pages ? HistoryButtonUI::kPageEntry : HistoryButtonUI::kScriptEntry);
    button->SetHistoryEntry(item.Url, item.Title, pages ? PageEntryImage(item) : ScriptEntryImage(item));
  }
}

bool ViewWnd::OnButtonZoneSize(void*) {
  DuiLib::CControlUI* parent = button_zone_->GetParent();
  HistoryButtonUI* fourth = buttons_[3];
  HistoryButtonUI* eighth = buttons_[7];
  if (parent == nullptr || fourth == nullptr) return true;
  const int width = parent->GetPos().right - parent->GetPos().left;
  // The fourth button's visibility serves as the remembered state, and the eighth just follows it.
  const bool shown = fourth->IsVisible();
  if (width >= kWideFrom && !shown) {
    button_zone_->SetFixedWidth(kWideZone);
    fourth->SetVisible(true);
    if (eighth != nullptr) eighth->SetVisible(true);
  } else if (width <= kNarrowUpTo && shown) {
    button_zone_->SetFixedWidth(kNarrowZone);
    fourth->SetVisible(false);
    if (eighth != nullptr) eighth->SetVisible(false);
  }
  return true;
}

}  // namespace app
