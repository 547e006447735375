#pragma once
// The header of a list: a row of column titles whose positions are the
// columns of the list's text rows. A click on a title sends "headerclick".

#include "kit/button_ui.h"
#include "kit/horizontal_layout_ui.h"

namespace DuiLib {

class CListHeaderUI : public CHorizontalLayoutUI {
 public:
  CListHeaderUI();
  std::string_view GetClass() const override { return "ListHeaderUI"; }
  void* GetInterface(std::string_view name) override;
  SIZE EstimateSize(SIZE available) override;
};

class CListHeaderItemUI : public CButtonUI {
 public:
  std::string_view GetClass() const override { return "ListHeaderItemUI"; }
  void* GetInterface(std::string_view name) override;
  bool Activate() override;
};

}  // namespace DuiLib
