#pragma once
// Rows of a list that draw text themselves: CListLabelElementUI shows its
// own text across the row; CListTextElementUI shows one text per header
// column, from the list's text callback when it has one.

#include <vector>

#include "kit/control_ui.h"
#include "kit/list_item_support.h"

namespace DuiLib {

class CListElementUI : public CControlUI, public IListItemUI {
 public:
  std::string_view GetClass() const override { return "ListElementUI"; }
  void* GetInterface(std::string_view name) override;

  int GetIndex() const override { return state_.index; }
  void SetIndex(int index) override { state_.index = index; }
  IListOwnerUI* GetOwner() override { return state_.owner; }
  void SetOwner(CControlUI* owner) override;
  bool IsSelected() const override { return state_.selected; }
  bool Select(bool select = true) override { return SelectListItem(this, state_, select); }
  bool IsHot() const { return state_.hot; }

  void SetVisible(bool visible = true) override;
  void DoEvent(TEventUI& event) override;
  void PaintBkColor(cairo_t* cr) override;

 protected:
  ListItemState state_;
};

class CListLabelElementUI : public CListElementUI {
 public:
  CListLabelElementUI();
  std::string_view GetClass() const override { return "ListLabelElementUI"; }
  void* GetInterface(std::string_view name) override;
  SIZE EstimateSize(SIZE available) override;
  void PaintText(cairo_t* cr) override;
};

class CListTextElementUI : public CListLabelElementUI {
 public:
  std::string_view GetClass() const override { return "ListTextElementUI"; }
  void* GetInterface(std::string_view name) override;

  // The text of a column: the callback's when the list has one.
  std::string GetText(int column) const;
  void SetText(int column, std::string_view text);
  using CListLabelElementUI::GetText;
  using CListLabelElementUI::SetText;

  void PaintText(cairo_t* cr) override;

 private:
  std::vector<std::string> texts_;
};

}  // namespace DuiLib
