/*
 * Keeps the data of one recorded action and passes word of each change on to whatever holds it.
 * Setters store first and then call NotifyActionChanged, so a listener that reads the action back
 * sees the new value. The locators report through the same call once they are installed here.
 * Enabling is the one setter that reaches other actions, through the group shared within the
 * owner. SplitKeyEventAction builds new actions through these same setters, which stay silent
 * there because the copies have no owner.
 */
#include "script/action.h"

#include "script/cruise_list.h"
#include "script/macro.h"
#include "script/script_defaults.h"
#include "script/script_step.h"
#include "script/script_vocabulary.h"

namespace script_manager {

namespace {

// Every copy of a split key event but the last waits this long.
constexpr int kSplitKeyWait = 500;

}  // namespace

// The defaults are read once, here; changing them later does not alter an existing action.
CAction::CAction() : wait_time_(GetDefaultActionWait()), timeout_(GetDefaultActionTimeout()) {}

CAction::~CAction() = default;

void CAction::SetActionGroupId(int group_id) {
  group_id_ = group_id;
  NotifyActionChanged();
}

void CAction::SetActionType(std::string_view type) {
  type_ = type;
  NotifyActionChanged();
}

// Looks in one owner only: the step if there is one, else the cruise list, and with neither the
// result is empty. Groups are told apart by id alone, and the initial id 0 is compared like any
// other.
std::vector<CAction*> CAction::GroupSiblings() const {
  std::vector<CAction*> siblings;
  auto collect = [&](int count, auto at) {
    for (int i = 0; i < count; ++i) {
      CAction* other = at(i);
      if (other != this && other->group_id_ == group_id_) siblings.push_back(other);
    }
  };
  if (owner_step_ != nullptr) {
    collect(owner_step_->GetActionCount(), [&](int i) { return owner_step_->GetActionAt(i); });
  } else if (owner_cruise_list_ != nullptr) {
    collect(owner_cruise_list_->GetCruiseActionCount(),
            [&](int i) { return owner_cruise_list_->GetCruiseActionAt(i); });
  }
  return siblings;
}

// The nested call passes false and so skips the loop, which keeps the recursion one level deep.
// Example: A and B share group 5 and B is enabled. Enabling A sets A, then B goes off and
// announces itself, then A announces; whoever hears B already finds A enabled.
void CAction::SetActionEnabled(bool enabled) {
  enabled_ = enabled;
  if (enabled) {
    for (CAction* sibling : GroupSiblings()) sibling->SetActionEnabled(false);
  }
  NotifyActionChanged();
}

// The previous locator is destroyed here, so pointers got earlier from GetActionLocator become
// invalid. A locator filled before this call announces nothing itself; this setter then announces
// once. Null removes the locator.
void CAction::SetActionLocator(std::unique_ptr<ActionLocator> locator) {
  locator_ = std::move(locator);
  if (locator_) locator_->SetLocatorObserver(this);
  NotifyActionChanged();
}

void CAction::SetActionUrl(std::string_view url) {
  url_ = url;
  NotifyActionChanged();
}

void CAction::SetActionMethod(std::string_view method) {
  method_ = method;
  NotifyActionChanged();
}

void CAction::SetActionPostData(std::string_view bytes) {
  // Earlier data stays and nothing is announced, so this setter cannot clear the data.
  if (bytes.empty()) return;
  post_data_ = bytes;
  NotifyActionChanged();
}

void CAction::SetActionWaitTime(int milliseconds) {
  wait_time_ = milliseconds;
  NotifyActionChanged();
}

void CAction::SetActionEvent(std::string_view event) {
  event_ = event;
  NotifyActionChanged();
}

// Both pointers are checked before either is written, so a false result leaves the caller's values
// as they were.
bool CAction::GetActionPagePoint(int* x, int* y) const {
  if (x == nullptr || y == nullptr) return false;
  *x = x_;
  *y = y_;
  return true;
}

void CAction::SetActionPagePoint(int x, int y) {
  x_ = x;
  y_ = y;
  NotifyActionChanged();
}

bool CAction::GetActionBrowserPoint(int* x, int* y) const {
  if (x == nullptr || y == nullptr) return false;
  *x = x_on_browser_;
  *y = y_on_browser_;
  return true;
}

void CAction::SetActionBrowserPoint(int x, int y) {
  x_on_browser_ = x;
  y_on_browser_ = y;
  NotifyActionChanged();
}

void CAction::SetActionSelectedIndex(int index) {
  selected_index_ = index;
  NotifyActionChanged();
}

// The stored text is left unexpanded, so the next call can evaluate its macros again.
std::string CAction::GetExpandedActionValue() const {
  utils::CMacro macro;
  if (macro.IsMacroText(value_)) return macro.ExpandMacroText(value_);
  return value_;
}

void CAction::SetActionValue(std::string_view value) {
  value_ = value;
  NotifyActionChanged();
}

void CAction::AddActionValue(std::string_view value) {
  values_.emplace_back(value);
  NotifyActionChanged();
}

int CAction::GetActionKeyCode(int index) const {
  if (index < 0 || index >= static_cast<int>(key_codes_.size())) return 0;
  return key_codes_[static_cast<size_t>(index)];
}

void CAction::AddActionKeyCode(int key_code) {
  key_codes_.push_back(key_code);
  NotifyActionChanged();
}

void CAction::SetActionScript(std::string_view script) {
  script_ = script;
  NotifyActionChanged();
}

void CAction::SetActionCondition(std::string_view condition) {
  condition_ = condition;
  NotifyActionChanged();
}

void CAction::SetActionExpress(std::string_view express) {
  express_ = express;
  NotifyActionChanged();
}

void CAction::AddActionUrlOnPageLoad(std::string_view url) {
  urls_on_page_load_.emplace_back(url);
  NotifyActionChanged();
}

void CAction::SetActionTimeout(int milliseconds) {
  timeout_ = milliseconds;
  NotifyActionChanged();
}

// Observed like the target locator, so a change in either one reaches the owners as the same
// announcement.
void CAction::SetAdsContainerLocator(std::unique_ptr<ActionLocator> locator) {
  ads_container_locator_ = std::move(locator);
  if (ads_container_locator_) ads_container_locator_->SetLocatorObserver(this);
  NotifyActionChanged();
}

void CAction::SetActionStatus(int status) {
  // Relies on the status values running without a gap from kActionNotPlayed to kActionFailed.
  if (status < kActionNotPlayed || status > kActionFailed) return;
  status_ = status;
  NotifyActionChanged();
}

// Walks from the front until it meets this action or an enabled one. With the flags off, on, on,
// the second action is the first enabled and the third is the last; disabled ones are passed over.
bool CAction::IsFirstEnabledInStep() const {
  if (!enabled_ || owner_step_ == nullptr) return false;
  for (int i = 0; i < owner_step_->GetActionCount(); ++i) {
    const CAction* other = owner_step_->GetActionAt(i);
    if (other == this) return true;
    if (other->enabled_) return false;
  }
  // Reached only when the owner step does not list this action.
  return true;
}

bool CAction::IsLastEnabledInStep() const {
  if (!enabled_ || owner_step_ == nullptr) return false;
  for (int i = owner_step_->GetActionCount() - 1; i >= 0; --i) {
    const CAction* other = owner_step_->GetActionAt(i);
    if (other == this) return true;
    if (other->enabled_) return false;
  }
  return true;
}

void CAction::NotifyActionChanged() {
  if (owner_step_ != nullptr) owner_step_->NotifyActionChanged(this);
  if (owner_cruise_list_ != nullptr) owner_cruise_list_->NotifyActionChanged(this);
}

// Key codes 65, 66, 67 with a wait of 2000 give three copies with waits of 500, 500 and 2000.
// Without key codes the list ends up empty and the result is still true. Other fields, such as the
// value and the ads container locator, are not carried over.
bool CAction::SplitKeyEventAction(std::vector<std::shared_ptr<CAction>>* copies) const {
  if (type_ != ScriptVocabulary::kKeyEvent) return false;
  copies->clear();
  for (size_t i = 0; i < key_codes_.size(); ++i) {
    auto copy = std::make_shared<CAction>();
    // The copy has no owner and thus no siblings, so enabling it cannot switch off this action.
    copy->SetActionEnabled(enabled_);
    copy->SetActionType(type_);
    copy->AddActionKeyCode(key_codes_[i]);
    copy->SetActionWaitTime(i + 1 == key_codes_.size() ? wait_time_ : kSplitKeyWait);
    // A locator has one owner and one observer, so each copy needs its own; SetActionLocator makes
    // the copy its observer.
    if (locator_) copy->SetActionLocator(locator_->CopyContent());
    copies->push_back(std::move(copy));
  }
  return true;
}

}  // namespace script_manager
