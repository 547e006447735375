/*
 * Moves a group's items with a control timer and keeps their positions in offsets_, which both the
 * layout and the timer steps read. A double click travels from the header's event to its
 * notification, then to the group's StartAnimation; from there each timer notification runs one
 * step until StopAnimation flips the expanded flag. Both classes listen to their own OnNotify, so
 * each handler first checks that it is the sender.
 */
#include "app/arrow_option_animation_ui.h"

#include "kit/paint_manager_ui.h"

namespace app {

ArrowOptionAnimationUI::ArrowOptionAnimationUI() {
  OnNotify += DuiLib::MakeDelegate(this, &ArrowOptionAnimationUI::OnOwnNotify);
}

ArrowOptionAnimationUI::~ArrowOptionAnimationUI() { OnNotify -= this; }

void* ArrowOptionAnimationUI::GetInterface(std::string_view name) {
  if (name == "ArrowOptionAnimation") return this;
  return CVerticalLayoutUI::GetInterface(name);
}

// Prefers the fixed height, then the item's own estimate, then the group's height, so an item that
// reports no size still gets one.
int ArrowOptionAnimationUI::ItemHeight(int index) const {
  DuiLib::CControlUI* item = GetItemAt(index);
  if (item->GetFixedHeight() > 0) return item->GetFixedHeight();
  const int estimated = item->EstimateSize({GetWidth(), GetHeight()}).cy;
  return estimated > 0 ? estimated : GetHeight();
}

void ArrowOptionAnimationUI::PlaceItem(int index) {
  DuiLib::CControlUI* item = GetItemAt(index);
  const DuiLib::RECT& padding = item->GetPadding();
  const int top = rc_item_.top + offsets_[index];
  item->SetPos({rc_item_.left + rc_inset_.left + padding.left, top, rc_item_.right - rc_inset_.right - padding.right,
                top + ItemHeight(index)},
               false);
}

void ArrowOptionAnimationUI::SetPos(DuiLib::RECT rc, bool needInvalidate) {
  // Calls the base control and not the vertical layout, which would stack the items itself and
  // override the offsets.
  CControlUI::SetPos(rc, needInvalidate);
  // At rest the items stand where the state puts them; while moving, where
  // the animation has brought them.
  if (!animating_ || static_cast<int>(offsets_.size()) != GetCount()) PutItemsAtRest();
  for (int i = 0; i < GetCount(); ++i) {
    if (GetItemAt(i)->IsVisible()) PlaceItem(i);
  }
}

void ArrowOptionAnimationUI::StartAnimation() {
  if (animating_ || manager_ == nullptr) return;
  manager_->SetTimer(this, kTimerId, kElapseMs);
  animating_ = true;
  if (!expanded_) {
    // The pages must be visible before the first step, since they slide out from under the header;
    // shutting hides them only at the end.
    for (int i = 1; i < GetCount(); ++i) GetItemAt(i)->SetVisible(true);
  }
  PutItemsAtRest();
}

void ArrowOptionAnimationUI::PutItemsAtRest() {
  offsets_.assign(GetCount(), 0);
  // With items 30 high, item 2 of an open group rests at 2 x (30 + 10) = 80; in a shut group the
  // loop does not run and all offsets stay 0.
  for (int i = 1; expanded_ && i < GetCount(); ++i) offsets_[i] = i * (ItemHeight(i) + kItemGap);
}

bool ArrowOptionAnimationUI::OnOwnNotify(void* param) {
  auto* msg = static_cast<DuiLib::TNotifyUI*>(param);
  if (msg->pSender == this && msg->sType == DuiLib::DUI_MSGTYPE_TIMER && animating_) AnimateOneStep();
  return true;
}

void ArrowOptionAnimationUI::AnimateOneStep() {
  // A group without pages has nowhere to move to.
  if (GetCount() < 2 || static_cast<int>(offsets_.size()) != GetCount()) {
    StopAnimation();
    return;
  }
  const int last = GetCount() - 1;
  for (int i = 0; i <= last; ++i) {
    const int height = ItemHeight(i);
    // The end is tested before moving, so no item goes above the group's top. Item 0 never ends
    // the run, because its step is 0.
    if (expanded_ && offsets_[i] - i * step_ < 0) return StopAnimation();
    // With height 30, item 1 reaches 40 after eight steps; the ninth would give 45, so it stops
    // the animation instead.
    if (!expanded_ && i * (height + kItemGap) < offsets_[i] + i * step_) return StopAnimation();
    offsets_[i] += expanded_ ? -i * step_ : i * step_;
    PlaceItem(i);
    if (i == last) SetFixedHeight(offsets_[i] + height);
  }
  Invalidate();
}

void ArrowOptionAnimationUI::StopAnimation() {
  if (manager_ != nullptr) manager_->KillTimer(this, kTimerId);
  animating_ = false;
  const bool was_expanded = expanded_;
  // Flipped before the update is requested, because the layout at rest follows the new state. It
  // also closes a remainder: with height 33 the steps end at 40 and the layout puts item 1 at 43.
  expanded_ = !expanded_;
  if (was_expanded) {
    for (int i = 1; i < GetCount(); ++i) GetItemAt(i)->SetVisible(false);
  }
  NeedUpdate();
}

ArrowOptionAnimationHeaderUI::ArrowOptionAnimationHeaderUI() {
  OnNotify += DuiLib::MakeDelegate(this, &ArrowOptionAnimationHeaderUI::OnOwnDoubleClick);
}

ArrowOptionAnimationHeaderUI::~ArrowOptionAnimationHeaderUI() { OnNotify -= this; }

void* ArrowOptionAnimationHeaderUI::GetInterface(std::string_view name) {
  if (name == "ArrowOptionAnimationHeader") return this;
  return ArrowOptionUI::GetInterface(name);
}

ArrowOptionAnimationUI* ArrowOptionAnimationHeaderUI::Group() const {
  // Null when the header does not stand directly in a group; a double click then moves nothing.
  return dynamic_cast<ArrowOptionAnimationUI*>(GetParent());
}

void ArrowOptionAnimationHeaderUI::DoEvent(DuiLib::TEventUI& event) {
  if (event.Type == DuiLib::UIEVENT_DBLCLICK) {
    if (manager_ != nullptr) manager_->SendNotify(this, "double_click");
    return;
  }
  ArrowOptionUI::DoEvent(event);
}

bool ArrowOptionAnimationHeaderUI::OnOwnDoubleClick(void* param) {
  auto* msg = static_cast<DuiLib::TNotifyUI*>(param);
  if (msg->pSender != this || msg->sType != "double_click") return true;
  ArrowOptionAnimationUI* group = Group();
  if (group == nullptr || group->IsAnimating() || manager_ == nullptr) return true;
  // Sent before the start; the flag changes only when the movement ends, so 0 announces an opening
  // and 1 a shutting.
  manager_->SendNotify(group, "double_click", group->IsExpanded() ? 1 : 0);
  group->StartAnimation();
  return true;
}

}  // namespace app
