#pragma once
// The items of a popup menu as the menu files describe them: a "Menu" is a
// list without a header; a "MenuElement" is a row with a text, a command id
// ("id", read as atoi reads it) and optionally nested "MenuElement"
// children, which make its submenu and are not shown in the row. Showing a
// menu in a popup window, and what a chosen item does, is the window's.
// A release on an enabled item sends "itemclick".

#include <vector>

#include "kit/list_container_element_ui.h"
#include "kit/list_ui.h"

namespace DuiLib {

class CMenuElementUI;

class CMenuUI : public CListUI {
 public:
  CMenuUI();
  std::string_view GetClass() const override { return "MenuUI"; }
  void* GetInterface(std::string_view name) override;
  // The items of the top level, in order.
  std::vector<CMenuElementUI*> GetMenuItems() const;
};

class CMenuElementUI : public CListContainerElementUI {
 public:
  CMenuElementUI();
  std::string_view GetClass() const override { return "MenuElementUI"; }
  void* GetInterface(std::string_view name) override;

  int GetCommandId() const { return command_id_; }
  void SetCommandId(int id) { command_id_ = id; }

  // Nested items are kept for the submenu, hidden in this row.
  bool Add(CControlUI* control) override;
  bool AddAt(CControlUI* control, int index) override;
  bool HasSubMenu() const;
  std::vector<CMenuElementUI*> GetSubMenuItems() const;

  SIZE EstimateSize(SIZE available) override;
  void DoEvent(TEventUI& event) override;
  void PaintText(cairo_t* cr) override;
  void SetAttribute(std::string_view name, std::string_view value) override;

 private:
  int command_id_ = 0;
};

}  // namespace DuiLib
