/*
 * Keeps a step's actions in play order and reports edits to the document by index, not by pointer.
 * Setters store the value first and notify afterwards, so a listener that reads the step back sees
 * the new state. Until a document is set, the same calls change the step silently, so it can be
 * filled before it is inserted.
 */
#include "script/script_step.h"

#include "script/script_defaults.h"
#include "script/script_document.h"

namespace script_manager {

ScriptStep::ScriptStep() : config_(MakeDefaultStepConfig()) { config_->SetOwnerStep(this); }

// A vector does not promise in which order its elements die, so the actions are popped from the
// back one by one.
ScriptStep::~ScriptStep() {
  while (!actions_.empty()) actions_.pop_back();
}

void ScriptStep::SetStepId(std::string_view id) {
  id_ = id;
  NotifyStepChanged();
}

void ScriptStep::SetStepName(std::string_view name) {
  name_ = name;
  NotifyStepChanged();
}

void ScriptStep::SetStepTimeout(int milliseconds) {
  timeout_ = milliseconds;
  NotifyStepChanged();
}

// Looked up on every call instead of stored, so it stays right when steps before this one come or
// go.
int ScriptStep::GetStepIndex() const { return document_ == nullptr ? -1 : document_->IndexOfStep(this); }

CAction* ScriptStep::GetActionAt(int index) const {
  if (index < 0 || index >= GetActionCount()) return nullptr;
  return actions_[static_cast<size_t>(index)].get();
}

// The owner is set before the document is told, so the action already knows its step when
// listeners run.
bool ScriptStep::InsertAction(int index, std::unique_ptr<CAction> action) {
  if (index < 0 || index > GetActionCount() || !action) return false;
  action->SetActionOwnerStep(this);
  actions_.insert(actions_.begin() + index, std::move(action));
  if (document_ != nullptr) document_->OnActionInserted(GetStepIndex(), index);
  return true;
}

int ScriptStep::GetLastGroupId() const { return actions_.empty() ? 0 : actions_.back()->GetActionGroupId(); }

// With group ids 1, 1, 2, group 1 yields both actions, and group 2 only its first, leaving *second
// as it was; callers therefore preset it to null. Only the direct neighbour counts: with ids 1, 2,
// 1, group 1 has no second. The first is returned even when it is disabled.
CAction* ScriptStep::GetGroupActions(int group, CAction** first, CAction** second) const {
  for (size_t i = 0; i < actions_.size(); ++i) {
    if (actions_[i]->GetActionGroupId() != group) continue;
    CAction* head = actions_[i].get();
    CAction* next = nullptr;
    if (i + 1 < actions_.size() && actions_[i + 1]->GetActionGroupId() == group) next = actions_[i + 1].get();
    if (first != nullptr) *first = head;
    if (second != nullptr && next != nullptr) *second = next;
    return next != nullptr && next->IsActionEnabled() ? next : head;
  }
  return nullptr;
}

void ScriptStep::NotifyStepChanged() {
  if (document_ != nullptr) document_->OnStepChanged(GetStepIndex());
}

void ScriptStep::NotifyActionChanged(const CAction* action) {
  if (document_ == nullptr) return;
  const int index = IndexOfAction(action);
  // An action that is not in this step's list has index -1 and is not announced.
  if (index >= 0) document_->OnActionChanged(GetStepIndex(), index);
}

int ScriptStep::IndexOfAction(const CAction* action) const {
  for (size_t i = 0; i < actions_.size(); ++i) {
    if (actions_[i].get() == action) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace script_manager
