/*
 * Loads scripts and hands their actions to a replay one at a time. LoadScriptFile swaps in a fresh
 * document and makes the manager its observer, so that later changes pass through to the view.
 * NextReplayAction leaves the cursor on the action it returns; MarkReplayActionExecuting and
 * SetReplayActionResult write to that same action, and the next call reads its status to decide
 * whether to move on. A load does not move the cursor, so ResetReplayCursor has to come before
 * each replay.
 */
#include "script/script_manager.h"

#include <string>

#include "script/script_file_reader.h"
#include "script/script_vocabulary.h"

namespace script_manager {

namespace {

// An executing action counts as playable, so one interrupted by a stop comes up again. A failed
// page load is passed over, while other failed actions are repeated.
bool IsPlayable(const CAction& action) {
  const int status = action.GetActionStatus();
  if (action.GetActionType() == ScriptVocabulary::kPageLoad) {
    return status != kActionSucceeded && status != kActionFailed;
  }
  return status != kActionSucceeded;
}

// The flags are separate bits: the only enabled action of a step gives 1 + 2 + 4 = 7, a middle one
// 1.
int ReplayFlags(const CAction& action) {
  return kReplayAction + (action.IsFirstEnabledInStep() ? kReplayFirstInStep : 0) +
         (action.IsLastEnabledInStep() ? kReplayLastInStep : 0);
}

}  // namespace

CScriptManager::CScriptManager() = default;

CScriptManager::~CScriptManager() {
  // document_ is destroyed after this body, when the manager can no longer take its announcements.
  if (document_) document_->SetDocumentObserver(nullptr);
}

bool CScriptManager::LoadScriptFile(const std::filesystem::path& path) {
  std::string text;
  if (!ReadScriptFileText(path, &text)) return false;

  std::unique_ptr<ScriptDocument> fresh;
  const bool parsed = ParseScriptXml(text, &fresh);
  std::unique_ptr<ScriptDocument> previous = std::move(document_);
  if (previous) previous->SetDocumentObserver(nullptr);
  if (!parsed) {
    // The view is not told: it keeps showing what it built, and holds
    // nothing of the document that goes here.
    loaded_ = false;
    return false;
  }
  document_ = std::move(fresh);
  // Observed only from here on, so the steps read by the parser were not announced one by one.
  document_->SetDocumentObserver(this);
  loaded_ = true;
  if (view_ != nullptr) view_->OnScriptLoaded();
  return true;
}

bool CScriptManager::ResetReplayCursor() {
  if (!document_) return false;
  cursor_step_ = 0;
  cursor_action_ = 0;
  return true;
}

int CScriptManager::NextReplayAction(ScriptStep** step_out, CAction** action_out) {
  if (step_out == nullptr || action_out == nullptr) return 0;
  if (!document_) return kReplayEnd;
  for (;;) {
    ScriptStep* step = document_->GetStepAt(cursor_step_);
    *step_out = step;
    if (step == nullptr) return kReplayEnd;
    CAction* action = step->GetActionAt(cursor_action_);
    *action_out = action;
    if (action == nullptr) {
      ++cursor_step_;
      cursor_action_ = 0;
      continue;
    }
    if (action->IsActionEnabled()) {
      if (IsPlayable(*action)) return ReplayFlags(*action);
      ++cursor_action_;
      continue;
    }
    // A disabled alternative sends the cursor back to the member before it
    // while that one has not succeeded.
    CAction* previous = step->GetActionAt(cursor_action_ - 1);
    // Take two disabled actions of one group, neither played. The first is passed over, as nothing
    // stands before it; at the second, the cursor returns to the first and hands it out. Once that
    // has succeeded, both are passed over.
    if (previous != nullptr && previous->GetActionGroupId() == action->GetActionGroupId() &&
        previous->GetActionStatus() != kActionSucceeded) {
      // The cursor moves too, so that the result is recorded on the action handed out.
      --cursor_action_;
      *action_out = previous;
      return ReplayFlags(*previous);
    }
    ++cursor_action_;
  }
}

CAction* CScriptManager::ActionUnderCursor() const {
  if (!document_) return nullptr;
  ScriptStep* step = document_->GetStepAt(cursor_step_);
  return step == nullptr ? nullptr : step->GetActionAt(cursor_action_);
}

void CScriptManager::MarkReplayActionExecuting() {
  if (CAction* action = ActionUnderCursor()) action->SetActionStatus(kActionExecuting);
}

void CScriptManager::SetReplayActionResult(bool ok) {
  if (CAction* action = ActionUnderCursor()) action->SetActionStatus(ok ? kActionSucceeded : kActionFailed);
}

// Changes the manager makes itself, such as the statuses of a replay, come back this way too.
void CScriptManager::OnScriptChanged() {
  if (view_ != nullptr) view_->OnScriptChanged();
}

void CScriptManager::OnStepInserted(int step) {
  if (view_ != nullptr) view_->OnStepInserted(step);
}

void CScriptManager::OnStepChanged(int step) {
  if (view_ != nullptr) view_->OnStepChanged(step);
}

void CScriptManager::OnStepRemoved(int step) {
  if (view_ != nullptr) view_->OnStepRemoved(step);
}

void CScriptManager::OnActionInserted(int step, int action) {
  if (view_ != nullptr) view_->OnActionInserted(step, action);
}

void CScriptManager::OnActionChanged(int step, int action) {
  if (view_ != nullptr) view_->OnActionChanged(step, action);
}

void CScriptManager::OnActionRemoved(int step, int action) {
  if (view_ != nullptr) view_->OnActionRemoved(step, action);
}

void CScriptManager::OnCruiseListSet() {
  if (view_ != nullptr) view_->OnCruiseListSet();
}

void CScriptManager::OnCruiseListDropped() {
  if (view_ != nullptr) view_->OnCruiseListDropped();
}

void CScriptManager::OnCruiseActionInserted(int action) {
  if (view_ != nullptr) view_->OnCruiseActionInserted(action);
}

void CScriptManager::OnCruiseActionChanged(int action) {
  if (view_ != nullptr) view_->OnCruiseActionChanged(action);
}

void CScriptManager::OnCruiseActionRemoved(int action) {
  if (view_ != nullptr) view_->OnCruiseActionRemoved(action);
}

}  // namespace script_manager
