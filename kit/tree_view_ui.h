#pragma once
// A list whose rows are tree nodes (CTreeNodeUI). Adding a node adds its
// child nodes after it; removing a node removes its descendants too.
// Nodes are shown indented by their level; a collapsed node hides its
// descendants.

#include "kit/list_ui.h"

namespace DuiLib {

class CTreeNodeUI;

class CTreeViewUI : public CListUI {
 public:
  std::string_view GetClass() const override { return "TreeViewUI"; }
  void* GetInterface(std::string_view name) override;

  bool Add(CControlUI* control) override;
  bool AddAt(CControlUI* control, int index) override;
  bool Remove(CControlUI* control) override;
  bool RemoveAt(int index) override;
  void RemoveAll() override;

  // The nodes at the top of the tree, in order.
  int GetRootCount() const;
  CTreeNodeUI* GetRootNode(int index) const;
  int GetIndentWidth() const { return indent_; }

  void SetAttribute(std::string_view name, std::string_view value) override;

 private:
  friend class CTreeNodeUI;
  // Puts a node and its descendants into the rows from `index` on; returns
  // the index after the last one placed.
  int InsertNodeRows(CTreeNodeUI* node, int index);
  int indent_ = 16;
};

}  // namespace DuiLib
