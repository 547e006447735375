#include "app/custom_controls.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "app/arrow_button_ui.h"
#include "app/arrow_option_ui.h"
#include "app/menu_button_ui.h"

namespace app {
namespace {

using Maker = std::function<std::unique_ptr<DuiLib::CControlUI>(DuiLib::CPaintManagerUI*)>;

template <class Control>
std::pair<std::string_view, Maker> Plain(std::string_view tag) {
  return {tag, [](DuiLib::CPaintManagerUI*) { return std::make_unique<Control>(); }};
}

// In the order the tags are tried; the first exact match decides.
const std::vector<std::pair<std::string_view, Maker>>& Makers() {
  static const std::vector<std::pair<std::string_view, Maker>> makers = {
      Plain<ArrowButtonUI>("ArrowButton"),
      Plain<ArrowOptionUI>("ArrowOption"),
      Plain<MenuButtonUI>("MenuButton"),
  };
  return makers;
}

}  // namespace

DuiLib::CControlUI* CreateCustomControl(std::string_view tag, DuiLib::CPaintManagerUI* main_manager) {
  for (const auto& [known, make] : Makers()) {
    if (known == tag) return make(main_manager).release();
  }
  return nullptr;
}

}  // namespace app
