/*
 * Builds the title items of tab strips and ties what happens on them to the strip, where a title
 * and its page share one position. DoInit builds an item's layout, finds its parts by name and
 * puts listeners on them. A selected option, a close click or an icon click then arrives in a
 * listener, which gets the index from PositionInOwner and acts on the strip. Names and icon must
 * therefore be set before DoInit runs; the destructors take the listeners off again.
 */
#include "app/tab_title_item_ui.h"

#include <memory>

#include "app/custom_controls.h"
#include "app/main_window_link.h"
#include "app/tab_control_ui.h"
#include "app/wnd_control.h"
#include "kit/button_ui.h"
#include "kit/dialog_builder.h"
#include "kit/option_ui.h"
#include "kit/paint_manager_ui.h"

namespace app {
namespace {

// Takes a listener off a part only while the part is still one of ours.
void StopListening(DuiLib::CControlUI* part, const DuiLib::CControlUI* item, const void* listener) {
  if (part == nullptr || !part->IsDescendantOf(item)) return;
  part->OnNotify -= listener;
  part->OnEvent -= listener;
}

}  // namespace

// This body runs before the base container destroys its children, so the option is still there; a
// listener left on it would point at a dead item.
TabTitleItemUI::~TabTitleItemUI() { StopListening(title_option_, this, this); }

void* TabTitleItemUI::GetInterface(std::string_view name) {
  if (name == "TabTitleItem") return this;
  return CChildLayoutUI::GetInterface(name);
}

void TabTitleItemUI::SetAttribute(std::string_view name, std::string_view value) {
  if (name == "owner") {
    SetOwnerName(value);
  } else if (name == "optionname") {
    SetOptionName(value);
  } else {
    CChildLayoutUI::SetAttribute(name, value);
  }
}

// Items built from the same layout hold parts of the same names, so the search stays below this
// item's own layout root; a window-wide search could return another tab's part.
DuiLib::CControlUI* TabTitleItemUI::FindPart(std::string_view name) const {
  if (manager_ == nullptr) return nullptr;
  if (layout_root_ != nullptr) return manager_->FindSubControlByName(layout_root_, name);
  return manager_->FindControl(name);
}

// Can run again: the null checks keep the layout and the option's listener from being made twice,
// while the owner and the text are taken anew on each successful pass.
void TabTitleItemUI::DoInit() {
  if (layout_root_ == nullptr) {
    MainControlFactory factory(main_manager_);
    DuiLib::CDialogBuilder builder;
    layout_root_ = builder.Create(GetChildLayoutXML(), &factory, manager_, this);
    if (layout_root_ == nullptr) {
      RemoveAll();
      return;
    }
  }
  if (title_option_ == nullptr) {
    DuiLib::CControlUI* option = FindPart(option_name_);
    title_option_ = option != nullptr ? static_cast<DuiLib::COptionUI*>(option->GetInterface("Option")) : nullptr;
    if (title_option_ != nullptr) {
      title_option_->OnNotify += DuiLib::MakeDelegate(this, &TabTitleItemUI::OnOptionNotify);
    }
  }
  if (manager_ != nullptr) owner_ = dynamic_cast<TabControlUI*>(manager_->FindControl(owner_name_));
  if (title_option_ != nullptr && !GetText().empty()) title_option_->SetText(GetText());
}

int TabTitleItemUI::PositionInOwner() const {
  if (owner_ == nullptr || owner_->GetTitles() == nullptr) return -1;
  return owner_->GetTitles()->GetItemIndex(const_cast<TabTitleItemUI*>(this));
}

// Titles and pages share one index, so the third title shows the third page; -1 selects nothing.
void TabTitleItemUI::SelectOwnPage() {
  const int position = PositionInOwner();
  if (position >= 0 && owner_->GetPageLayout() != nullptr) owner_->GetPageLayout()->SelectItem(position);
}

bool TabTitleItemUI::OnOptionNotify(void* param) {
  auto* msg = static_cast<DuiLib::TNotifyUI*>(param);
  if (msg->sType == DuiLib::DUI_MSGTYPE_SELECTCHANGED) SelectOwnPage();
  return true;
}

TabTitleItemWithCloseUI::~TabTitleItemWithCloseUI() { StopListening(close_button_, this, this); }

void* TabTitleItemWithCloseUI::GetInterface(std::string_view name) {
  if (name == "TabTitleItemWithClose") return this;
  return TabTitleItemUI::GetInterface(name);
}

void TabTitleItemWithCloseUI::DoInit() {
  TabTitleItemUI::DoInit();
  // After a failed build the item is empty and has no layout root, so FindPart would search the
  // whole window and could take another tab's close button.
  if (close_button_ != nullptr || GetCount() == 0) return;
  close_button_ = FindPart("closeBtn");
  if (close_button_ != nullptr) {
    close_button_->OnNotify += DuiLib::MakeDelegate(this, &TabTitleItemWithCloseUI::OnCloseNotify);
  }
}

bool TabTitleItemWithCloseUI::OnCloseNotify(void* param) {
  auto* msg = static_cast<DuiLib::TNotifyUI*>(param);
  if (msg->sType == DuiLib::DUI_MSGTYPE_CLICK && owner_ != nullptr) {
    // Owner and position are read before RemoveAt, which takes this item out of the titles. With
    // one tab left, position is 0, the removal succeeds, the count falls to 0 and the main window
    // is told; with two, the count is 1 and it is not.
    TabControlUI* owner = owner_;
    const int position = PositionInOwner();
    if (position >= 0 && owner->RemoveAt(position) && owner->GetCount() == 0) {
      if (IMainWindowLink* main_window = GetMainWindowLink()) main_window->HandleViewPaneEvent(1);
    }
  }
  // The item stays alive until this handling returns (the kit defers the
  // deletion), so its own listeners still hear of the click.
  return OnNotify(msg);
}

ChartTitleItemUI::~ChartTitleItemUI() { StopListening(chart_icon_, this, this); }

void ChartTitleItemUI::DoInit() {
  TabTitleItemUI::DoInit();
  if (chart_icon_ == nullptr && GetCount() > 0) {
    chart_icon_ = FindPart("chart_icon");
    if (chart_icon_ != nullptr) {
      chart_icon_->SetBkImage(icon_image_);
      chart_icon_->OnNotify += DuiLib::MakeDelegate(this, &ChartTitleItemUI::OnIconNotify);
      chart_icon_->OnEvent += DuiLib::MakeDelegate(this, &ChartTitleItemUI::OnIconEvent);
    }
  }
  if (title_option_ != nullptr) title_option_->SetText(GetText());
  SetMinWidth(kMinWidth);
  SetMaxWidth(kMaxWidth);
}

bool ChartTitleItemUI::OnIconNotify(void* param) {
  auto* msg = static_cast<DuiLib::TNotifyUI*>(param);
  if (msg->sType == DuiLib::DUI_MSGTYPE_CLICK) {
    // Selecting the option may already show the page through OnOptionNotify; the direct call after
    // it also covers an item without an option.
    if (title_option_ != nullptr) title_option_->Selected(true);
    SelectOwnPage();
  }
  return true;
}

bool ChartTitleItemUI::OnIconEvent(void* param) {
  auto* event = static_cast<DuiLib::TEventUI*>(param);
  // The icon and the title light up as one: the icon handles the event,
  // then the title takes its state.
  chart_icon_->DoEvent(*event);
  auto* icon = static_cast<DuiLib::CButtonUI*>(chart_icon_->GetInterface("Button"));
  if (icon != nullptr && title_option_ != nullptr) {
    // The title keeps its own selected bit and takes the rest from the icon: a hovered icon beside
    // a selected title gives hovered plus selected. Copying the state whole would lose the title's
    // selection.
    const DuiLib::UINT selected = title_option_->GetButtonState() & DuiLib::UISTATE_SELECTED;
    title_option_->SetButtonState((icon->GetButtonState() & ~DuiLib::UISTATE_SELECTED) | selected);
  }
  if (event->Type == DuiLib::UIEVENT_DBLCLICK) HandDoubleClickToTitles(*event);
  // The icon already had the event above; DuiLib event sources stop at false, so it is not handled
  // twice.
  return false;
}

void ChartTitleItemUI::HandDoubleClickToTitles(DuiLib::TEventUI& event) {
  if (GetParent() != nullptr) GetParent()->Event(event);
}

void ChartTitleItemUI::DoEvent(DuiLib::TEventUI& event) {
  if (event.Type == DuiLib::UIEVENT_DBLCLICK) {
    HandDoubleClickToTitles(event);
    return;
  }
  TabTitleItemUI::DoEvent(event);
}

void* ChartTitleOptionUI::GetInterface(std::string_view name) {
  if (name == "ChartTitleOption") return this;
  return ArrowOptionUI::GetInterface(name);
}

void ChartTitleOptionUI::SetAttribute(std::string_view name, std::string_view value) {
  if (name == "selectedbkimage") {
    selected_bk_image_ = value;
  } else {
    ArrowOptionUI::SetAttribute(name, value);
  }
}

void ChartTitleOptionUI::Selected(bool selected, bool trigger_event) {
  // The plain background is saved once, at the first call; on a later call GetBkImage may already
  // return the selected image.
  if (!normal_saved_) {
    normal_bk_image_ = GetBkImage();
    normal_saved_ = true;
  }
  SetBkImage(selected ? selected_bk_image_ : normal_bk_image_);
  ArrowOptionUI::Selected(selected, trigger_event);
}

void ChartTitleOptionUI::DoEvent(DuiLib::TEventUI& event) {
  if (event.Type == DuiLib::UIEVENT_DBLCLICK && GetParent() != nullptr) GetParent()->DoEvent(event);
  ArrowOptionUI::DoEvent(event);
}

bool AddChartTab(TabControlUI* strip, std::string_view title, std::string_view icon_image, GtkWidget* page_window) {
  if (strip == nullptr || strip->GetTitles() == nullptr || strip->GetPageLayout() == nullptr) return false;
  auto item = std::make_unique<ChartTitleItemUI>(strip->GetMainManager());
  item->SetChildLayoutXML("ChartTabTitleItem.xml");
  // The item looks its strip up by this name in DoInit, so the strip passed in has to be the
  // window's control called UserChart.
  item->SetOwnerName("UserChart");
  item->SetOptionName("title_option");
  item->SetText(title);
  item->SetIconImage(icon_image);
  auto page = std::make_unique<WndControl>(page_window);
  page->SetVisible(false);
  // Kept because release gives up the item, while its title option can be styled only after
  // AddTab, once DoInit has found it.
  ChartTitleItemUI* added = item.get();
  if (!strip->AddTab(item.release(), page.release())) return false;
  DuiLib::CPaintManagerUI* manager = strip->GetManager();
  const std::string style = manager != nullptr ? manager->GetDefaultAttributeList("ChartOption") : std::string();
  if (!style.empty() && added->GetTitleOption() != nullptr) added->GetTitleOption()->ApplyAttributeList(style);
  return true;
}

}  // namespace app
