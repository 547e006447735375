/*
 * Turns a tag into a control by walking a table of pairs, each a tag and a function that makes the
 * control. Both kinds of maker share one signature: Plain ignores the manager it is given,
 * WithMainManager passes it to the control's constructor. The table is built at the first lookup
 * and does not change afterwards.
 */
#include "app/custom_controls.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "app/arrow_button_ui.h"
#include "app/arrow_option_animation_ui.h"
#include "app/arrow_option_ui.h"
#include "app/cache_box_button.h"
#include "app/data_vertical_layout_ui.h"
#include "app/history_button_ui.h"
#include "app/menu_button_ui.h"
#include "app/tab_control_ui.h"
#include "app/tab_title_item_ui.h"
#include "app/tool_button_ui.h"
#include "app/url_combo_ui.h"

namespace app {
namespace {

using Maker = std::function<std::unique_ptr<DuiLib::CControlUI>(DuiLib::CPaintManagerUI*)>;

template <class Control>
std::pair<std::string_view, Maker> Plain(std::string_view tag) {
  // The table keeps the tag as a view and not as a copy, so it must be a string literal or other
  // text that lives as long as the program. The manager is accepted and dropped, so that the table
  // can hold both kinds of maker.
  return {tag, [](DuiLib::CPaintManagerUI*) { return std::make_unique<Control>(); }};
}

// Controls that build layouts of their own or reach the main window's parts.
template <class Control>
std::pair<std::string_view, Maker> WithMainManager(std::string_view tag) {
  return {tag, [](DuiLib::CPaintManagerUI* main_manager) { return std::make_unique<Control>(main_manager); }};
}

// In the order the tags are tried; the first exact match decides.
const std::vector<std::pair<std::string_view, Maker>>& Makers() {
  // A new control needs one line here, Plain or WithMainManager according to its constructor. The
  // tags are all different at present, so their order does not change any result.
  static const std::vector<std::pair<std::string_view, Maker>> makers = {
      Plain<ArrowButtonUI>("ArrowButton"),
      Plain<ToolButtonUI>("ToolButton"),
      WithMainManager<HistoryButtonUI>("HistoryButton"),
      Plain<UrlComboUI>("UrlCombo"),
      WithMainManager<TabControlUI>("TabControl"),
      WithMainManager<TabChartUI>("TabChart"),
      WithMainManager<TabTitleItemUI>("TabTitleItem"),
      WithMainManager<TabTitleItemWithCloseUI>("TabTitleItemWithClose"),
      Plain<CustomTabLayoutUI>("CustomTabLayout"),
      Plain<ArrowOptionUI>("ArrowOption"),
      Plain<ArrowOptionAnimationUI>("ArrowOptionAnimation"),
      Plain<ArrowOptionAnimationHeaderUI>("ArrowOptionAnimationHeader"),
      Plain<UrlEditUI>("UrlEdit"),
      Plain<ChartTitleOptionUI>("ChartTitleOption"),
      Plain<ChartVerticalLayoutUI>("ChartVerticalLayout"),
      Plain<DataVerticalLayoutUI>("DataVerticalLayout"),
      Plain<MenuButtonUI>("MenuButton"),
      Plain<CacheBoxButton>("CacheBoxButton"),
  };
  return makers;
}

}  // namespace

DuiLib::CControlUI* CreateCustomControl(std::string_view tag, DuiLib::CPaintManagerUI* main_manager) {
  for (const auto& [known, make] : Makers()) {
    // release() gives up the unique_ptr's ownership; without it the control would be destroyed
    // before the caller got the pointer.
    if (known == tag) return make(main_manager).release();
  }
  return nullptr;
}

}  // namespace app
