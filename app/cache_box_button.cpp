#include "app/cache_box_button.h"

#include "kit/paint_manager_ui.h"

namespace app {

void* CacheBoxButton::GetInterface(std::string_view name) {
  if (name == "CacheBoxButton") return this;
  return ArrowButtonUI::GetInterface(name);
}

void CacheBoxButton::DoEvent(DuiLib::TEventUI& event) {
  const bool enter = event.Type == DuiLib::UIEVENT_MOUSEENTER;
  if ((enter || event.Type == DuiLib::UIEVENT_MOUSELEAVE) && manager_ != nullptr) {
    if (DuiLib::CControlUI* box = manager_->FindControl(std::string_view("cacheboxex"))) {
      box->SetBkImage(enter ? kHotBoxImage : kNormalBoxImage);
    }
  }
  ArrowButtonUI::DoEvent(event);
}

}  // namespace app
