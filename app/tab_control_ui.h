#pragma once
// The program's own tab strip family: a TabControlUI joins a container of
// title items and a page layout (both found by name in the window) into one
// strip. Title i belongs to page i.
//
// - TabControlUI ("TabControl"): counts its pages (0 until both parts are
//   bound), removes a tab from both parts, showing a neighbour first when
//   the shown tab goes (title items name their option "titleBtn"); an index
//   without a tab removes nothing and reports failure.
// - TabChartUI ("TabChart"): the chart strip; a double click on its titles
//   raises "double_click" for the strip, which toggles the chart area.
// - CustomTabLayoutUI ("CustomTabLayout"): the page layout; removing the
//   shown page shows the page that takes its place.
// - ChartVerticalLayoutUI ("ChartVerticalLayout"): the chart pane, never
//   taller than its parent less 4 pixels, and never less than 0.
//
// The strip's own children and the bound parts belong to the window's
// control tree; the strip only borrows the parts. Window thread only.

#include <string>
#include <string_view>

#include "kit/tab_layout_ui.h"
#include "kit/vertical_layout_ui.h"

namespace app {

// The names of a strip's two parts, given by role:
// BindTabParts({.titles = "ChartTitle", .pages = "ChartSet"}).
struct TabPartNames {
  std::string_view titles;
  std::string_view pages;
};

class TabControlUI : public DuiLib::CVerticalLayoutUI {
 public:
  explicit TabControlUI(DuiLib::CPaintManagerUI* main_manager) : main_manager_(main_manager) {}

  std::string_view GetClass() const override { return "TabControlUI"; }
  void* GetInterface(std::string_view name) override;

  // Looks both parts up by name in the window; a name not found leaves
  // that part missing (the strip then counts 0 and removes nothing).
  void BindTabParts(const TabPartNames& names);
  // Appends the title and the page (takes ownership of both); false, and
  // nothing added, while a part is missing.
  bool AddTab(DuiLib::CControlUI* title, DuiLib::CControlUI* page);

  // The pair's count and removals; Add and AddAt still place the strip's
  // own children (the parts themselves, as the layout gives them).
  int GetCount() const override;
  bool Add(DuiLib::CControlUI* control) override { return AddAt(control, ItemCount()); }
  bool RemoveAt(int index) override;
  void RemoveAll() override;

  DuiLib::CContainerUI* GetTitles() const { return titles_; }
  DuiLib::CTabLayoutUI* GetPageLayout() const { return page_layout_; }
  DuiLib::CPaintManagerUI* GetMainManager() const { return main_manager_; }

 protected:
  virtual void OnTabPartsBound() {}

 private:
  void ShowTab(int index);

  DuiLib::CTabLayoutUI* page_layout_ = nullptr;
  DuiLib::CContainerUI* titles_ = nullptr;
  std::string page_layout_name_;
  std::string titles_name_;
  DuiLib::CPaintManagerUI* main_manager_;
};

class TabChartUI : public TabControlUI {
 public:
  using TabControlUI::TabControlUI;
  ~TabChartUI() override;

  std::string_view GetClass() const override { return "TabChartUI"; }
  void* GetInterface(std::string_view name) override;
  void DoInit() override;

 protected:
  void OnTabPartsBound() override;

 private:
  bool OnOwnNotify(void* param);
  bool OnTitlesEvent(void* param);
  DuiLib::CContainerUI* watched_titles_ = nullptr;
  bool listening_ = false;
};

class CustomTabLayoutUI : public DuiLib::CTabLayoutUI {
 public:
  std::string_view GetClass() const override { return "CustomTabLayoutUI"; }
  void* GetInterface(std::string_view name) override;
  bool RemoveAt(int index) override;
};

class ChartVerticalLayoutUI : public DuiLib::CVerticalLayoutUI {
 public:
  static constexpr int kParentMargin = 4;
  std::string_view GetClass() const override { return "ChartVerticalLayoutUI"; }
  void SetPos(DuiLib::RECT rc, bool needInvalidate = true) override;
};

}  // namespace app
