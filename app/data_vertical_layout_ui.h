#pragma once
// DataVerticalLayoutUI ("DataVerticalLayout"): the data pane's list of rows,
// a vertical layout whose vertical scroll bar (a DataScrollBarUI with the
// skin's "VScrollBar" attributes) is 0 pixels wide until the mouse enters
// the list, 9 pixels while it is there. The bar hands its own mouse enter
// and leave to the list, so hovering the bar keeps it shown.
//
// Owns its scroll bars; lives in its window's control tree, which owns it.
// Window thread only.

#include "kit/scroll_bar_ui.h"
#include "kit/vertical_layout_ui.h"

namespace app {

class DataScrollBarUI : public DuiLib::CScrollBarUI {
 public:
  std::string_view GetClass() const override { return "DataScrollBarUI"; }
  void DoEvent(DuiLib::TEventUI& event) override;
};

class DataVerticalLayoutUI : public DuiLib::CVerticalLayoutUI {
 public:
  static constexpr int kShownBarWidth = 9;

  std::string_view GetClass() const override { return "DataVerticalLayoutUI"; }
  void* GetInterface(std::string_view name) override;
  void DoEvent(DuiLib::TEventUI& event) override;
  void SetAttribute(std::string_view name, std::string_view value) override;
};

}  // namespace app
