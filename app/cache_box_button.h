#pragma once
// CacheBoxButton ("CacheBoxButton"): the drop button of the cache box. While
// the mouse is over it, the box around it ("cacheboxex") shows the hot half
// of "cacheboxex.png"; otherwise the normal half.
//
// Lives in its window's control tree, which owns it. Window thread only.

#include "app/arrow_button_ui.h"

namespace app {

class CacheBoxButton : public ArrowButtonUI {
 public:
  static constexpr const char* kHotBoxImage = "file='cacheboxex.png' source='44,0,88,29' dest='0,0,44,29'";
  static constexpr const char* kNormalBoxImage = "file='cacheboxex.png' source='0,0,44,29' dest='0,0,44,29'";

  std::string_view GetClass() const override { return "CacheBoxButton"; }
  void* GetInterface(std::string_view name) override;
  void DoEvent(DuiLib::TEventUI& event) override;
};

}  // namespace app
