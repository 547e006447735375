/*
 * Holds a script's settings, steps and cruise list and passes changes on to a single optional
 * observer. The script-wide setters end in NotifyScriptChanged, and changes of the browser options
 * arrive there too, through the owner link set in the constructor. Steps and the cruise list are
 * given a pointer to the document when they are added.
 */
#include "script/script_document.h"

#include "script/script_defaults.h"
#include "script/script_vocabulary.h"

namespace script_manager {

ScriptDocument::ScriptDocument()
    : browser_(ScriptVocabulary::kDefaultBrowser), options_(MakeDefaultBrowserOptions()) {
  options_->SetOwnerDocument(this);
}

ScriptDocument::~ScriptDocument() {
  // The observer goes first, so nothing raised while the contents are destroyed can reach it. The
  // steps then go last first, an order the vector's own destructor does not promise.
  observer_ = nullptr;
  cruise_list_.reset();
  while (!steps_.empty()) steps_.pop_back();
}

void ScriptDocument::SetScriptVersion(int major, int minor) {
  version_major_ = major;
  version_minor_ = minor;
  NotifyScriptChanged();
}

void ScriptDocument::SetScriptBrowser(std::string_view browser) {
  browser_ = browser;
  NotifyScriptChanged();
}

void ScriptDocument::SetScriptBrowserTimes(int times) {
  browser_times_ = times;
  NotifyScriptChanged();
}

void ScriptDocument::SetScriptTimeout(int milliseconds) {
  timeout_ = milliseconds;
  NotifyScriptChanged();
}

void ScriptDocument::NotifyScriptChanged() {
  if (observer_ != nullptr) observer_->OnScriptChanged();
}

ScriptStep* ScriptDocument::GetStepAt(int index) const {
  if (index < 0 || index >= GetStepCount()) return nullptr;
  return steps_[static_cast<size_t>(index)].get();
}

int ScriptDocument::IndexOfStep(const ScriptStep* step) const {
  for (size_t i = 0; i < steps_.size(); ++i) {
    if (steps_[i].get() == step) return static_cast<int>(i);
  }
  return -1;
}

// The step is taken over by the call, so a refused one is destroyed. Inserting at 1 in a list of
// three raises OnStepInserted(1), then OnStepChanged(2) and OnStepChanged(3), since those steps
// moved up by one.
bool ScriptDocument::InsertStep(int index, std::unique_ptr<ScriptStep> step) {
  if (index < 0 || index > GetStepCount() || !step) return false;
  step->SetStepDocument(this);
  steps_.insert(steps_.begin() + index, std::move(step));
  if (observer_ != nullptr) {
    observer_->OnStepInserted(index);
    for (int later = index + 1; later < GetStepCount(); ++later) observer_->OnStepChanged(later);
  }
  return true;
}

void ScriptDocument::RemoveAllSteps() {
  while (!steps_.empty()) {
    steps_.pop_back();
    // The count after the removal is also the index the step had: three steps give 2, 1, 0.
    if (observer_ != nullptr) observer_->OnStepRemoved(GetStepCount());
  }
}

void ScriptDocument::SetCruiseList(std::unique_ptr<CruiseList> list) {
  // Raised while the old list is still in place; OnCruiseListSet follows only once the new one is
  // stored and linked.
  if (cruise_list_ && observer_ != nullptr) observer_->OnCruiseListDropped();
  cruise_list_ = std::move(list);
  if (cruise_list_) {
    cruise_list_->SetCruiseDocument(this);
    if (observer_ != nullptr) observer_->OnCruiseListSet();
  }
}

void ScriptDocument::OnStepChanged(int step) {
  if (observer_ != nullptr) observer_->OnStepChanged(step);
}

void ScriptDocument::OnActionInserted(int step, int action) {
  if (observer_ != nullptr) observer_->OnActionInserted(step, action);
}

void ScriptDocument::OnActionChanged(int step, int action) {
  if (observer_ != nullptr) observer_->OnActionChanged(step, action);
}

void ScriptDocument::OnCruiseActionInserted(int action) {
  if (observer_ != nullptr) observer_->OnCruiseActionInserted(action);
}

void ScriptDocument::OnCruiseActionChanged(int action) {
  if (observer_ != nullptr) observer_->OnCruiseActionChanged(action);
}

}  // namespace script_manager
