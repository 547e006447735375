#pragma once
// Title items of the program's tab strips (tab_control_ui.h).
//
// TabTitleItemUI ("TabTitleItem"): a child layout whose "xmlfile" layout is
// built once, with the main window's factory, when the item joins its
// window. Attributes: "owner" names the strip, "optionname" the option
// inside the layout that shows the title (and takes the item's text).
// Selecting that option shows the page at the item's position.
//
// TabTitleItemWithCloseUI ("TabTitleItemWithClose"): its "closeBtn" removes
// the tab through the strip; closing the last tab tells the view pane state
// event 1.
//
// ChartTitleItemUI (made by AddChartTab only): a chart's title with its
// icon ("chart_icon"); 60 to 80 pixels wide. A click on the icon selects the
// tab; a double click reaches the strip (which toggles the chart area).
//
// ChartTitleOptionUI ("ChartTitleOption"): an option whose background image
// is "selectedbkimage" while selected.
//
// All live in their window's control tree, which owns them; the strip and
// the parts found by name are borrowed. Window thread only.

#include <gtk/gtk.h>

#include <string>
#include <string_view>

#include "app/arrow_option_ui.h"
#include "kit/child_layout_ui.h"

namespace app {

class TabControlUI;

class TabTitleItemUI : public DuiLib::CChildLayoutUI {
 public:
  explicit TabTitleItemUI(DuiLib::CPaintManagerUI* main_manager) : main_manager_(main_manager) {}
  ~TabTitleItemUI() override;

  std::string_view GetClass() const override { return "TabTitleItemUI"; }
  void* GetInterface(std::string_view name) override;
  void DoInit() override;
  void SetAttribute(std::string_view name, std::string_view value) override;

  void SetOwnerName(std::string_view name) { owner_name_ = name; }
  void SetOptionName(std::string_view name) { option_name_ = name; }
  DuiLib::COptionUI* GetTitleOption() const { return title_option_; }
  TabControlUI* GetOwner() const { return owner_; }
  // The item's position among its strip's titles; -1 without a strip.
  int PositionInOwner() const;

 protected:
  // A part of the item layout by name, or of the window when there is no layout.
  DuiLib::CControlUI* FindPart(std::string_view name) const;
  // Notifications of the title option; the base shows the page on "selectchanged".
  virtual bool OnOptionNotify(void* param);
  void SelectOwnPage();

  DuiLib::COptionUI* title_option_ = nullptr;
  TabControlUI* owner_ = nullptr;

 private:
  DuiLib::CPaintManagerUI* main_manager_;
  DuiLib::CControlUI* layout_root_ = nullptr;
  std::string owner_name_;
  std::string option_name_;
};

class TabTitleItemWithCloseUI : public TabTitleItemUI {
 public:
  using TabTitleItemUI::TabTitleItemUI;
  ~TabTitleItemWithCloseUI() override;

  std::string_view GetClass() const override { return "TabTitleItemWithCloseUI"; }
  void* GetInterface(std::string_view name) override;
  void DoInit() override;

 private:
  bool OnCloseNotify(void* param);
  DuiLib::CControlUI* close_button_ = nullptr;
};

class ChartTitleItemUI : public TabTitleItemUI {
 public:
  static constexpr int kMinWidth = 60;
  static constexpr int kMaxWidth = 80;

  using TabTitleItemUI::TabTitleItemUI;
  ~ChartTitleItemUI() override;

  std::string_view GetClass() const override { return "ChartTitleItemUI"; }
  void DoInit() override;
  void DoEvent(DuiLib::TEventUI& event) override;

  void SetIconImage(std::string_view image) { icon_image_ = image; }
  DuiLib::CControlUI* GetChartIcon() const { return chart_icon_; }

 private:
  bool OnIconNotify(void* param);
  bool OnIconEvent(void* param);
  void HandDoubleClickToTitles(DuiLib::TEventUI& event);

  DuiLib::CControlUI* chart_icon_ = nullptr;
  std::string icon_image_;
};

class ChartTitleOptionUI : public ArrowOptionUI {
 public:
  std::string_view GetClass() const override { return "ChartTitleOptionUI"; }
  void* GetInterface(std::string_view name) override;
  void Selected(bool selected, bool trigger_event = true) override;
  void DoEvent(DuiLib::TEventUI& event) override;
  void SetAttribute(std::string_view name, std::string_view value) override;

 private:
  std::string selected_bk_image_;
  std::string normal_bk_image_;
  bool normal_saved_ = false;
};

// Adds one chart tab to the strip: a ChartTitleItemUI built from
// "ChartTabTitleItem.xml" with the title and the icon, and a hidden
// WndControl hosting the plug-in's page window (a reference is taken). The
// window's "ChartOption" attribute list, when there is one, styles the
// title option. False when the strip's parts are missing.
bool AddChartTab(TabControlUI* strip, std::string_view title, std::string_view icon_image, GtkWidget* page_window);

}  // namespace app
