/*
 * Builds a tree row out of smaller controls and keeps the parent and child links between nodes.
 * The nodes form a tree through parent_node_ and children_, while a tree view, once attached,
 * holds the same nodes as flat rows; changes to the links must therefore reach both. The folder
 * button's selected state is the only record of expansion, and ApplyExpansion carries it down to
 * the visibility of the descendants. Level, indent and visibility are derived from the links and
 * recomputed after a change.
 */
#include "kit/tree_node_ui.h"

#include "kit/check_box_ui.h"
#include "kit/horizontal_layout_ui.h"
#include "kit/label_ui.h"
#include "kit/paint_manager_ui.h"
#include "kit/tree_view_ui.h"

namespace DuiLib {

CTreeNodeUI::CTreeNodeUI()
    : horiz_(new CHorizontalLayoutUI()),
      indent_(new CLabelUI()),
      folder_button_(new CCheckBoxUI()),
      check_box_(new CCheckBoxUI()),
      item_button_(new COptionUI()) {
  fixed_.cy = 24;
  indent_->SetFixedWidth(0);
  indent_->SetMouseEnabled(false);
  folder_button_->SetFixedWidth(16);
  folder_button_->SetText("");
  check_box_->SetFixedWidth(16);
  check_box_->SetVisible(false);
  // The row takes the clicks on the text, so that they select the node.
  item_button_->SetMouseEnabled(false);
  item_button_->SetTextStyle(DT_SINGLELINE | DT_VCENTER | DT_LEFT);
  horiz_->Add(indent_);
  horiz_->Add(folder_button_);
  horiz_->Add(check_box_);
  horiz_->Add(item_button_);
  // The base Add is named outright because this class's own Add puts plain controls into horiz_,
  // which would add horiz_ to itself.
  CListContainerElementUI::Add(horiz_);
  // A click on the folder button changes only that button; this subscription is what makes the
  // child rows follow.
  folder_button_->OnNotify += MakeDelegate(this, &CTreeNodeUI::OnFolderNotify);
}

void* CTreeNodeUI::GetInterface(std::string_view name) {
  if (name == "TreeNode") return this;
  return CListContainerElementUI::GetInterface(name);
}

// GetInterface tells nodes from other controls without a cast that could fail: a node becomes a
// linked child, anything else lands in this row after the item button.
bool CTreeNodeUI::Add(CControlUI* control) {
  if (control == nullptr) return false;
  if (auto* node = static_cast<CTreeNodeUI*>(control->GetInterface("TreeNode"))) return AddChildNode(node);
  return horiz_->Add(control);
}

// Follows the last child at each level until a node has none, so a leaf returns itself.
CTreeNodeUI* CTreeNodeUI::LastDescendant() {
  CTreeNodeUI* last = this;
  while (!last->children_.empty()) last = last->children_.back();
  return last;
}

bool CTreeNodeUI::AddChildNode(CTreeNodeUI* child) {
  if (child == nullptr) return false;
  // Taken before the child is linked, since LastDescendant would otherwise return a node in the
  // child's subtree, which has no row yet. With this node at row 3 and two leaf children at rows 4
  // and 5, the new child goes to row 6.
  int insert_at = tree_view_ != nullptr ? tree_view_->GetItemIndex(LastDescendant()) + 1 : -1;
  child->parent_node_ = this;
  children_.push_back(child);
  child->UpdateIndent();
  if (tree_view_ != nullptr) {
    tree_view_->InsertNodeRows(child, insert_at);
    // The new rows may sit under a collapsed node, here or further up, and must then start hidden.
    ApplyExpansion();
  }
  return true;
}

bool CTreeNodeUI::RemoveChildNode(CTreeNodeUI* child) {
  auto found = std::find(children_.begin(), children_.end(), child);
  if (found == children_.end()) return false;
  // The tree view drops the row and its descendants' rows and undoes the links itself; without
  // one, only the two links are cut below and the child is not deleted.
  if (tree_view_ != nullptr) return tree_view_->Remove(child);
  children_.erase(found);
  child->parent_node_ = nullptr;
  return true;
}

CTreeNodeUI* CTreeNodeUI::GetChildNode(int index) const {
  if (index < 0 || index >= GetCountChild()) return nullptr;
  return children_[index];
}

int CTreeNodeUI::GetTreeLevel() const {
  int level = 0;
  for (CTreeNodeUI* p = parent_node_; p != nullptr; p = p->parent_node_) ++level;
  return level;
}

// The width is level times the tree's step: at level 2 with a step of 16 it is 32 pixels. The
// whole subtree is redone because a node's level depends on all its ancestors.
void CTreeNodeUI::UpdateIndent() {
  const int indent = tree_view_ != nullptr ? tree_view_->GetIndentWidth() : 16;
  indent_->SetFixedWidth(GetTreeLevel() * indent);
  // A width of 0 would let the label stretch: a top node has none.
  indent_->SetVisible(GetTreeLevel() > 0);
  for (CTreeNodeUI* child : children_) child->UpdateIndent();
}

void CTreeNodeUI::SetItemText(std::string_view text) { item_button_->SetText(text); }

const std::string& CTreeNodeUI::GetItemText() const { return item_button_->GetText(); }

bool CTreeNodeUI::IsExpanded() const { return !folder_button_->IsSelected(); }

void CTreeNodeUI::SetExpanded(bool expanded) {
  folder_button_->Selected(!expanded, false);
  ApplyExpansion();
}

// Each child is told whether this node lets it show, then works out the same for its own children.
// Collapsing a node thus hides grandchildren even where the child itself is expanded, and the
// child's folder state stays untouched, so expanding again restores the former picture.
void CTreeNodeUI::ApplyExpansion() {
  // The node's own state decides, not whether a hidden tab page holds the
  // tree now: children added there must show once the page does.
  const bool show = wanted_visible_ && !hidden_by_parent_ && IsExpanded();
  for (CTreeNodeUI* child : children_) {
    child->hidden_by_parent_ = !show;
    // The base SetVisible is called because the node's own would overwrite wanted_visible_, losing
    // whether the child was hidden by request or just by a collapsed parent.
    child->CListContainerElementUI::SetVisible(show && child->visible_wanted());
    child->ApplyExpansion();
  }
}

bool CTreeNodeUI::OnFolderNotify(void* param) {
  auto* msg = static_cast<TNotifyUI*>(param);
  if (msg->sType == DUI_MSGTYPE_SELECTCHANGED) {
    ApplyExpansion();
    // The notification goes out after the rows have changed, with wParam 1 for expanded and 0 for
    // collapsed.
    if (manager_ != nullptr) manager_->SendNotify(this, DUI_MSGTYPE_ITEMEXPAND, IsExpanded() ? 1 : 0);
  }
  return true;
}

void CTreeNodeUI::SetVisibleFolderBtn(bool visible) { folder_button_->SetVisible(visible); }

void CTreeNodeUI::SetVisibleCheckBtn(bool visible) { check_box_->SetVisible(visible); }

bool CTreeNodeUI::Select(bool select) {
  bool result = CListContainerElementUI::Select(select);
  // The item button takes no mouse input, so its selected look has to be copied from the row here.
  item_button_->Selected(select, false);
  return result;
}

void CTreeNodeUI::SetVisible(bool visible) {
  wanted_visible_ = visible;
  // A request to show is remembered but has no effect on screen while an ancestor is collapsed;
  // ApplyExpansion brings the row back later.
  CListContainerElementUI::SetVisible(visible && !hidden_by_parent_);
  ApplyExpansion();
}

void CTreeNodeUI::DoEvent(TEventUI& event) {
  if (event.Type == UIEVENT_DBLCLICK && IsEnabled() && IsHasChild()) {
    CListContainerElementUI::DoEvent(event);
    // Selected means collapsed, so passing IsExpanded() flips the state: an expanded node gets
    // true and collapses.
    folder_button_->Selected(IsExpanded());
    return;
  }
  CListContainerElementUI::DoEvent(event);
}

// The names ending in "attr" hand a whole attribute list to one part of the row; names not handled
// here go to the base class.
void CTreeNodeUI::SetAttribute(std::string_view name, std::string_view value) {
  if (name == "text") {
    SetItemText(value);
  } else if (name == "itemattr") {
    item_button_->ApplyAttributeList(value);
  } else if (name == "folderattr") {
    folder_button_->ApplyAttributeList(value);
  } else if (name == "checkboxattr") {
    check_box_->ApplyAttributeList(value);
  } else if (name == "horizattr") {
    horiz_->ApplyAttributeList(value);
  } else if (name == "showhtml") {
    item_button_->SetShowHtml(ParseBool(value));
  } else if (name == "itemtextcolor") {
    item_button_->SetTextColor(ParseColor(value));
  } else if (name == "itemhottextcolor") {
    item_button_->SetHotTextColor(ParseColor(value));
  } else if (name == "selitemtextcolor") {
    item_button_->SetSelectedTextColor(ParseColor(value));
  } else if (name == "visiblefolderbtn") {
    SetVisibleFolderBtn(ParseBool(value));
  } else if (name == "visiblecheckbtn") {
    SetVisibleCheckBtn(ParseBool(value));
  } else if (name == "expanded") {
    SetExpanded(ParseBool(value));
  } else {
    CListContainerElementUI::SetAttribute(name, value);
  }
}

}  // namespace DuiLib
