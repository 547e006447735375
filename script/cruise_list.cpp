/*
 * Owns the document's actions outside any step and turns their changes into index-based calls to
 * the document. Without a document, the list works silently.
 */
#include "script/cruise_list.h"

#include "script/script_document.h"

namespace script_manager {

// Destroys the actions from last to first.
CruiseList::~CruiseList() {
  while (!actions_.empty()) actions_.pop_back();
}

CAction* CruiseList::GetCruiseActionAt(int index) const {
  if (index < 0 || index >= GetCruiseActionCount()) return nullptr;
  return actions_[static_cast<size_t>(index)].get();
}

// A refused action is destroyed with the parameter. The document is told last, when the index
// already leads to the new action.
bool CruiseList::InsertCruiseAction(int index, std::unique_ptr<CAction> action) {
  if (index < 0 || index > GetCruiseActionCount() || !action) return false;
  action->SetActionOwnerCruiseList(this);
  actions_.insert(actions_.begin() + index, std::move(action));
  if (document_ != nullptr) document_->OnCruiseActionInserted(index);
  return true;
}

void CruiseList::NotifyActionChanged(const CAction* action) {
  if (document_ == nullptr) return;
  for (size_t i = 0; i < actions_.size(); ++i) {
    if (actions_[i].get() == action) {
      document_->OnCruiseActionChanged(static_cast<int>(i));
      return;
    }
  }
}

}  // namespace script_manager
