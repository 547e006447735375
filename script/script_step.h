#pragma once
// ScriptStep: one step of a script: an id, a name, a timeout, its capture
// settings and an ordered list of actions. Actions of one step that share
// a group id are alternatives of which one is played.
//
// Owned by its document; owns its configuration and actions (destroyed
// last first). Announces through its document once inserted into one.
// Window thread only.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "script/action.h"
#include "script/step_config.h"

namespace script_manager {

class ScriptDocument;

class ScriptStep {
 public:
  ScriptStep();
  ~ScriptStep();
  ScriptStep(const ScriptStep&) = delete;
  ScriptStep& operator=(const ScriptStep&) = delete;

  const std::string& GetStepId() const { return id_; }
  void SetStepId(std::string_view id);
  std::string GetStepName() const { return name_; }
  void SetStepName(std::string_view name);
  int GetStepTimeout() const { return timeout_; }
  void SetStepTimeout(int milliseconds);
  StepConfig* GetStepConfig() const { return config_.get(); }

  // Position in the document; -1 without one.
  int GetStepIndex() const;
  int GetActionCount() const { return static_cast<int>(actions_.size()); }
  // Null outside the list.
  CAction* GetActionAt(int index) const;
  // Inserts before index (index == count appends); false, with the action
  // destroyed, for any other index.
  bool InsertAction(int index, std::unique_ptr<CAction> action);

  // The group id of the last action; 0 without actions.
  int GetLastGroupId() const;
  // The first action of group g and, when the action right after it is of
  // the same group, that one too; returns the second when it is enabled,
  // else the first; null (outs untouched) when no action has group g.
  CAction* GetGroupActions(int group, CAction** first, CAction** second) const;

  void NotifyStepChanged();
  // Called by an owned action that changed.
  void NotifyActionChanged(const CAction* action);
  int IndexOfAction(const CAction* action) const;

  void SetStepDocument(ScriptDocument* document) { document_ = document; }
  ScriptDocument* GetStepDocument() const { return document_; }

 private:
  std::string id_;
  std::string name_;
  int timeout_ = 40000;
  std::unique_ptr<StepConfig> config_;
  std::vector<std::unique_ptr<CAction>> actions_;
  ScriptDocument* document_ = nullptr;
};

}  // namespace script_manager
