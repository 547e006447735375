#pragma once
// TabTitleItem: the title of one tab: an option showing the title and a
// close button that shows while the pointer is over the enabled item. A
// click on the option raises "select", a click on the close button
// "close", as notifications of the item itself to its OnNotify listeners.
// Built from the skin's "TabTitleItem.xml" (children "title_option" and
// "close_button") when it joins a window. Window thread only.

#include <string>
#include <string_view>

#include "kit/child_layout_ui.h"

namespace DuiLib {
class COptionUI;
class CButtonUI;
}  // namespace DuiLib

namespace capture {

class TabTitleItem : public DuiLib::CChildLayoutUI {
 public:
  explicit TabTitleItem(std::string_view title);

  std::string_view GetClass() const override { return "TabTitleItem"; }
  void* GetInterface(std::string_view name) override;
  void DoInit() override;
  void DoEvent(DuiLib::TEventUI& event) override;

  // The option's text; empty without the option.
  std::string GetTitle() const;
  void SetTitle(std::string_view title);
  DuiLib::COptionUI* title_option() const { return title_option_; }
  DuiLib::CButtonUI* close_button() const { return close_button_; }

 private:
  bool OnChildNotify(void* param);
  bool OnChildEvent(void* param);
  void ShowCloseButtonFor(const DuiLib::TEventUI& event);
  void Raise(const char* type);

  DuiLib::COptionUI* title_option_ = nullptr;
  DuiLib::CButtonUI* close_button_ = nullptr;
  std::string title_;
};

}  // namespace capture
