/*
 * Shows and hides the list's scroll bar by changing its fixed width as the mouse enters and
 * leaves. The bar passes those two events to its owner, so the list handles hovering in one place.
 */
#include "app/data_vertical_layout_ui.h"

#include <memory>

#include "kit/paint_manager_ui.h"
#include "kit/ui_types.h"

namespace app {

void DataScrollBarUI::DoEvent(DuiLib::TEventUI& event) {
  CScrollBarUI::DoEvent(event);
  const bool hover = event.Type == DuiLib::UIEVENT_MOUSEENTER || event.Type == DuiLib::UIEVENT_MOUSELEAVE;
  if (hover && GetOwner() != nullptr) GetOwner()->DoEvent(event);
}

void* DataVerticalLayoutUI::GetInterface(std::string_view name) {
  if (name == "DataVerticalLayout") return this;
  return CVerticalLayoutUI::GetInterface(name);
}

void DataVerticalLayoutUI::DoEvent(DuiLib::TEventUI& event) {
  // The bar is null when the attribute turned it off, and the event then goes straight to the base
  // class.
  if (vertical_bar_ && event.Type == DuiLib::UIEVENT_MOUSEENTER) {
    vertical_bar_->SetFixedWidth(kShownBarWidth);
    NeedUpdate();
  } else if (vertical_bar_ && event.Type == DuiLib::UIEVENT_MOUSELEAVE) {
    vertical_bar_->SetFixedWidth(0);
    NeedUpdate();
  }
  CVerticalLayoutUI::DoEvent(event);
}

void DataVerticalLayoutUI::SetAttribute(std::string_view name, std::string_view value) {
  if (name == "vscrollbar") {
    if (!DuiLib::ParseBool(value)) {
      SetVerticalScrollBar(nullptr);
      return;
    }
    auto bar = std::make_unique<DataScrollBarUI>();
    if (manager_ != nullptr) bar->ApplyAttributeList(manager_->GetDefaultAttributeList("VScrollBar"));
    // Set after the skin's attributes, so a width given there cannot leave the bar visible at the
    // start.
    bar->SetFixedWidth(0);
    SetVerticalScrollBar(bar.release());
    return;
  }
  CVerticalLayoutUI::SetAttribute(name, value);
}

}  // namespace app
