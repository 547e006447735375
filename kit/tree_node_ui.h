#pragma once
// One node of a tree view: a row with an indent, a folder button that
// expands and collapses the node's children (selected means collapsed), a
// check box (hidden unless asked for) and an item button showing the text.
// Child nodes belong to the tree view's rows; the node only links them.

#include <vector>

#include "kit/list_container_element_ui.h"

namespace DuiLib {

class CCheckBoxUI;
class CHorizontalLayoutUI;
class CLabelUI;
class COptionUI;
class CTreeViewUI;

class CTreeNodeUI : public CListContainerElementUI {
 public:
  CTreeNodeUI();

  std::string_view GetClass() const override { return "TreeNodeUI"; }
  void* GetInterface(std::string_view name) override;

  // A node adds a child node; other controls go next to the item button.
  bool Add(CControlUI* control) override;
  bool AddChildNode(CTreeNodeUI* child);
  bool RemoveChildNode(CTreeNodeUI* child);
  int GetCountChild() const { return static_cast<int>(children_.size()); }
  CTreeNodeUI* GetChildNode(int index) const;
  bool IsHasChild() const { return !children_.empty(); }
  CTreeNodeUI* GetParentNode() const { return parent_node_; }
  CTreeViewUI* GetTreeView() const { return tree_view_; }
  int GetTreeLevel() const;

  void SetItemText(std::string_view text);
  const std::string& GetItemText() const;
  void SetText(std::string_view text) override { SetItemText(text); }
  const std::string& GetText() const override { return GetItemText(); }

  bool IsExpanded() const;
  void SetExpanded(bool expanded);
  void SetVisibleFolderBtn(bool visible);
  void SetVisibleCheckBtn(bool visible);

  CCheckBoxUI* GetFolderButton() const { return folder_button_; }
  CCheckBoxUI* GetCheckBox() const { return check_box_; }
  COptionUI* GetItemButton() const { return item_button_; }
  CHorizontalLayoutUI* GetHorizontalLayout() const { return horiz_; }

  bool Select(bool select = true) override;
  void SetVisible(bool visible = true) override;
  void DoEvent(TEventUI& event) override;
  void SetAttribute(std::string_view name, std::string_view value) override;

 private:
  friend class CTreeViewUI;
  void UpdateIndent();
  // Shows or hides the descendants for the expansion of every level.
  void ApplyExpansion();
  bool OnFolderNotify(void* param);
  // The last row (this node or a descendant) of this node's subtree.
  CTreeNodeUI* LastDescendant();

  CTreeNodeUI* parent_node_ = nullptr;
  CTreeViewUI* tree_view_ = nullptr;
  std::vector<CTreeNodeUI*> children_;
  CHorizontalLayoutUI* horiz_;
  CLabelUI* indent_;
  CCheckBoxUI* folder_button_;
  CCheckBoxUI* check_box_;
  COptionUI* item_button_;
  bool visible_wanted() const { return wanted_visible_; }
  bool hidden_by_parent_ = false;
  bool wanted_visible_ = true;
};

}  // namespace DuiLib
