/*
 * Keeps a tree as a flat list of rows in depth-first order: a node's row comes first, then each
 * child's subtree in turn. Adding and removing work on whole subtrees so that this order and the
 * nodes' links agree. A node without a parent counts as a root, wherever its row stands.
 */
#include "kit/tree_view_ui.h"

#include "kit/list_header_ui.h"
#include "kit/tree_node_ui.h"
#include "platform/text.h"

namespace DuiLib {

void* CTreeViewUI::GetInterface(std::string_view name) {
  if (name == "TreeView") return this;
  return CListUI::GetInterface(name);
}

bool CTreeViewUI::Add(CControlUI* control) { return AddAt(control, GetCount()); }

int CTreeViewUI::InsertNodeRows(CTreeNodeUI* node, int index) {
  if (!CListUI::AddAt(node, index)) return index;
  node->tree_view_ = this;
  node->UpdateIndent();
  int next = index + 1;
  // Each child starts where the previous subtree ended: a node at row 2 with two leaves fills rows
  // 2 to 4 and returns 5.
  for (CTreeNodeUI* child : node->children_) next = InsertNodeRows(child, next);
  return next;
}

bool CTreeViewUI::AddAt(CControlUI* control, int index) {
  auto* node = control != nullptr ? static_cast<CTreeNodeUI*>(control->GetInterface("TreeNode")) : nullptr;
  // Null and controls that are not nodes are left to the plain list.
  if (node == nullptr) return CListUI::AddAt(control, index);
  if (index < 0 || index > GetCount()) return false;
  InsertNodeRows(node, index);
  node->ApplyExpansion();
  return true;
}

bool CTreeViewUI::Remove(CControlUI* control) {
  int index = GetItemIndex(control);
  return index >= 0 && RemoveAt(index);
}

bool CTreeViewUI::RemoveAt(int index) {
  CControlUI* control = GetItemAt(index);
  if (control == nullptr) return false;
  auto* node = static_cast<CTreeNodeUI*>(control->GetInterface("TreeNode"));
  if (node == nullptr) return CListUI::RemoveAt(index);
  // Descendants first, from the last row back.
  while (!node->children_.empty()) Remove(node->children_.back());
  // Unlinked before the row goes, so the parent keeps no pointer to a removed node.
  if (node->parent_node_ != nullptr) std::erase(node->parent_node_->children_, node);
  node->parent_node_ = nullptr;
  return CListUI::RemoveAt(GetItemIndex(node));
}

void CTreeViewUI::RemoveAll() { CListUI::RemoveAll(); }

int CTreeViewUI::GetRootCount() const {
  int count = 0;
  for (int i = 0; i < GetCount(); ++i) {
    auto* node = static_cast<CTreeNodeUI*>(GetItemAt(i)->GetInterface("TreeNode"));
    if (node != nullptr && node->GetParentNode() == nullptr) ++count;
  }
  return count;
}

CTreeNodeUI* CTreeViewUI::GetRootNode(int index) const {
  for (int i = 0; i < GetCount(); ++i) {
    auto* node = static_cast<CTreeNodeUI*>(GetItemAt(i)->GetInterface("TreeNode"));
    // The countdown runs only on roots, since the earlier tests stop the expression first: index 1
    // skips one root and returns the second.
    if (node != nullptr && node->GetParentNode() == nullptr && index-- == 0) return node;
  }
  return nullptr;
}

void CTreeViewUI::SetAttribute(std::string_view name, std::string_view value) {
  if (name == "indent") {
    indent_ = ParseMeasure(value);
  } else {
    CListUI::SetAttribute(name, value);
  }
}

}  // namespace DuiLib
