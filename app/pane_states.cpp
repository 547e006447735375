/*
 * Switches the pages of two tab layouts with small state objects, one per page. PaneStateSlot
 * passes each event to its current state, which either ignores it or selects the other page and
 * puts the matching state in its own place. The controls are looked up at the first event, not at
 * construction.
 */
#include "app/pane_states.h"

#include "kit/paint_manager_ui.h"
#include "kit/tab_layout_ui.h"

namespace app {

// Hands the found controls on, since the slot stops calling InitPaneState once it has a tab
// layout. Without a layout the state still changes, but no page is selected.
template <class Next>
void PaneState::SwitchTo(int shown_item) {
  if (tabs_ != nullptr) tabs_->SelectItem(shown_item);
  auto next = std::make_shared<Next>(owner_);
  next->module_ = module_;
  next->tabs_ = tabs_;
  Replace(std::move(next));  // may destroy this state: nothing after it
}

void LeftPaneState::InitPaneState(DuiLib::CPaintManagerUI* manager) {
  module_ = manager->FindControl("DataModule");
  // A missing control or one of another type gives null, and the slot then looks again at the next
  // event.
  tabs_ = dynamic_cast<DuiLib::CTabLayoutUI*>(manager->FindControl("DataPane"));
}

void DataPaneShow::HandlePaneEvent(int event) {
  // Event 2 here selects item 1; a second event 2 reaches ScriptPaneShow, which ignores it.
  if (event == 0 || event == 2) SwitchTo<ScriptPaneShow>(1);
}

void ScriptPaneShow::HandlePaneEvent(int event) {
  if (event == 1 || event == 3 || event == 4) SwitchTo<DataPaneShow>(0);
}

void ViewPaneState::InitPaneState(DuiLib::CPaintManagerUI* manager) {
  tabs_ = dynamic_cast<DuiLib::CTabLayoutUI*>(manager->FindControl("ViewTab"));
}

void HistoryPaneShow::HandlePaneEvent(int event) {
  if (event == 0) SwitchTo<BrowserPaneShow>(1);
}

void BrowserPaneShow::HandlePaneEvent(int event) {
  if (event == 1) SwitchTo<HistoryPaneShow>(0);
}

PaneStateSlot::PaneStateSlot(DuiLib::CPaintManagerUI* manager, std::shared_ptr<PaneState> first)
    : manager_(manager), current_(std::move(first)) {}

void PaneStateSlot::HandlePaneEvent(int event) {
  if (current_ == nullptr) return;
  if (!bound_ && manager_ != nullptr) {
    current_->InitPaneState(manager_);
    bound_ = current_->GetTabLayout() != nullptr;
  }
  const std::shared_ptr<PaneState> handling = current_;  // lives through its own replacement
  handling->HandlePaneEvent(event);
}

std::unique_ptr<PaneStateSlot> MakeDataPaneStatePart(DuiLib::CPaintManagerUI* manager) {
  // The slot is made without a state first, because the state needs the slot's address.
  auto slot = std::make_unique<PaneStateSlot>(manager, nullptr);
  slot->SetDataPaneState(std::make_shared<DataPaneShow>(slot.get()));
  return slot;
}

std::unique_ptr<PaneStateSlot> MakeViewPaneStatePart(DuiLib::CPaintManagerUI* manager) {
  auto slot = std::make_unique<PaneStateSlot>(manager, nullptr);
  slot->SetViewPaneState(std::make_shared<HistoryPaneShow>(slot.get()));
  return slot;
}

}  // namespace app
