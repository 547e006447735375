/*
 * Builds a control tree from the named layout file and adds it as a child, once a file name and a
 * manager are both present. A failed build leaves built_ false, so a later call tries again; after
 * a success, a new file name has no effect.
 */
#include "kit/child_layout_ui.h"

#include "kit/dialog_builder.h"
#include "kit/paint_manager_ui.h"

namespace DuiLib {

void* CChildLayoutUI::GetInterface(std::string_view name) {
  if (name == "ChildLayout") return this;
  return CContainerUI::GetInterface(name);
}

bool CChildLayoutUI::BuildChildLayout() {
  if (built_) return true;
  if (xml_file_.empty() || manager_ == nullptr) return false;
  CDialogBuilder builder;
  CControlUI* root = builder.Create(xml_file_, manager_->GetBuilderCallback(), manager_);
  if (root == nullptr) return false;
  // Set before Add, so a call back into this method during the adding could not build a second
  // copy.
  built_ = true;
  Add(root);
  return true;
}

void CChildLayoutUI::DoInit() { BuildChildLayout(); }

void CChildLayoutUI::SetAttribute(std::string_view name, std::string_view value) {
  if (name == "xmlfile") {
    SetChildLayoutXML(value);
  } else {
    CContainerUI::SetAttribute(name, value);
  }
}

}  // namespace DuiLib
