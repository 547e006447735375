#pragma once
// A list row that holds other controls (a container); it selects, tracks
// hover and raises the row notifications like the text rows, for the events
// its children leave to it.

#include "kit/container_ui.h"
#include "kit/list_item_support.h"

namespace DuiLib {

class CListContainerElementUI : public CContainerUI, public IListItemUI {
 public:
  std::string_view GetClass() const override { return "ListContainerElementUI"; }
  void* GetInterface(std::string_view name) override;

  int GetIndex() const override { return state_.index; }
  void SetIndex(int index) override { state_.index = index; }
  IListOwnerUI* GetOwner() override { return state_.owner; }
  void SetOwner(CControlUI* owner) override;
  bool IsSelected() const override { return state_.selected; }
  bool Select(bool select = true) override { return SelectListItem(this, state_, select); }
  bool IsHot() const { return state_.hot; }

  void DoEvent(TEventUI& event) override;
  void PaintBkColor(cairo_t* cr) override;

 protected:
  // Draws the row's own text the way text rows do (for menu items).
  void DrawItemText(cairo_t* cr, const RECT& rc);
  ListItemState state_;
};

}  // namespace DuiLib
