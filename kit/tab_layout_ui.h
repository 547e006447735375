#pragma once
// A container that shows one child at a time over its whole inner area.
// Selecting another child sends "tabselect" (wParam the new index, lParam
// the old one).

#include "kit/container_ui.h"

namespace DuiLib {

class CTabLayoutUI : public CContainerUI {
 public:
  std::string_view GetClass() const override { return "TabLayoutUI"; }
  void* GetInterface(std::string_view name) override;

  bool Add(CControlUI* control) override;
  bool AddAt(CControlUI* control, int index) override;
  bool Remove(CControlUI* control) override;
  bool RemoveAt(int index) override;
  void RemoveAll() override;

  int GetCurSel() const { return cur_sel_; }
  virtual bool SelectItem(int index);
  bool SelectItem(CControlUI* control) { return SelectItem(GetItemIndex(control)); }

  void SetPos(RECT rc, bool needInvalidate = true) override;
  void SetAttribute(std::string_view name, std::string_view value) override;

 protected:
  // Shows the selected child and hides the others.
  void ShowSelected();
  int cur_sel_ = -1;
  // A "selectedid" read before its child was added.
  int pending_selection_ = -1;
};

}  // namespace DuiLib
