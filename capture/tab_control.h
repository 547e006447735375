#pragma once
// TabControl: a tab strip: a row of TabTitleItem titles ("titles", any
// container) over a tab layout of pages ("tabs"), built from the skin's
// "TabControl.xml" when it joins a window. Title i belongs to page i.
//
// Index operations refuse invalid indexes (false) and change nothing then.
// Only the first tab of an empty strip is selected when added; closing a
// tab selects the one before it (tab 0 after closing tab 0). Six hooks,
// doing nothing here, let a derived strip follow every change. A title's
// close button removes its tab, a click on its option selects it.
//
// Owns its titles and pages through the kit's tree. Window thread only.

#include <string>
#include <string_view>

#include "kit/child_layout_ui.h"

namespace DuiLib {
class CTabLayoutUI;
class IContainerUI;
}  // namespace DuiLib

namespace capture {

class TabTitleItem;

class TabControl : public DuiLib::CChildLayoutUI {
 public:
  static constexpr int kTitleMaxWidth = 174;

  TabControl();

  std::string_view GetClass() const override { return "TabControl"; }
  void* GetInterface(std::string_view name) override;
  void DoInit() override;
  // The number of tabs (titles).
  int GetCount() const override;

  // Takes ownership of page (also when it refuses it).
  bool InsertTab(int index, DuiLib::CControlUI* page, std::string_view title);
  bool RemoveTab(int index);
  bool SelectTab(int index);
  void SetTabTitle(int index, std::string_view text);
  std::string GetFirstTabTitle() const;
  int GetCurrentIndex() const { return current_index_; }

  TabTitleItem* GetTitleItem(int index) const;
  DuiLib::CControlUI* GetPage(int index) const;

 protected:
  virtual void OnBeforeAddTab(int index) { (void)index; }
  virtual void OnAfterAddTab(int index) { (void)index; }
  virtual void OnBeforeRemoveTab(int index) { (void)index; }
  virtual void OnTabRemoved(int index) { (void)index; }
  virtual void OnBeforeSelectTab(int index) { (void)index; }
  virtual void OnAfterSelectTab(int index) { (void)index; }
  // A page leaves the strip (one tab or all); it is deleted after this.
  virtual void OnPageLeaving(DuiLib::CControlUI* page) { (void)page; }

  // Removes every title and page at once, with no hooks; no tab is current.
  void RemoveAllTabsQuietly();
  bool IsValidIndex(int index) const { return index >= 0 && index < GetCount(); }

  DuiLib::IContainerUI* titles_ = nullptr;
  DuiLib::CTabLayoutUI* tabs_ = nullptr;
  int current_index_ = 0;

 private:
  // Marks the tab's title and shows its page, without the select hooks.
  bool ShowTab(int index);
  bool OnTitleNotify(void* param);
};

}  // namespace capture
