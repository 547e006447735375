#pragma once
// CruiseList: actions that belong to the document and to no step. The file
// gives them; the replay never visits them.
//
// Owned by its document; owns its actions. Window thread only.

#include <memory>
#include <vector>

#include "script/action.h"

namespace script_manager {

class ScriptDocument;

class CruiseList {
 public:
  CruiseList() = default;
  ~CruiseList();
  CruiseList(const CruiseList&) = delete;
  CruiseList& operator=(const CruiseList&) = delete;

  int GetCruiseActionCount() const { return static_cast<int>(actions_.size()); }
  // Null outside the list.
  CAction* GetCruiseActionAt(int index) const;
  // Inserts before index (index == count appends); false for any other.
  bool InsertCruiseAction(int index, std::unique_ptr<CAction> action);

  // Called by an owned action that changed.
  void NotifyActionChanged(const CAction* action);

  void SetCruiseDocument(ScriptDocument* document) { document_ = document; }

 private:
  std::vector<std::unique_ptr<CAction>> actions_;
  ScriptDocument* document_ = nullptr;
};

}  // namespace script_manager
