/*
 * Keeps one GTK widget in the child area of the kit window and moves it along with the control.
 * The setters for position and visibility update the base class first and then call Place, which
 * reads the new state back and passes it to GTK.
 */
#include "kit/native_host_ui.h"

#include <algorithm>

#include "kit/paint_manager_ui.h"
#include "kit/window_wnd.h"

namespace DuiLib {

CNativeHostUI::~CNativeHostUI() { SetWidget(nullptr); }

void* CNativeHostUI::GetInterface(std::string_view name) {
  if (name == "NativeHost") return this;
  return CControlUI::GetInterface(name);
}

void CNativeHostUI::SetWidget(GtkWidget* widget) {
  if (widget == widget_) return;
  Detach();
  if (widget_ != nullptr) g_object_unref(widget_);
  widget_ = widget;
  // Takes over the floating reference of a new widget, so the widget outlives its removal from the
  // area in Detach.
  if (widget_ != nullptr) g_object_ref_sink(widget_);
  Place();
}

void CNativeHostUI::Detach() {
  if (widget_ != nullptr && area_ != nullptr && gtk_widget_get_parent(widget_) == area_) {
    gtk_container_remove(GTK_CONTAINER(area_), widget_);
  }
  area_ = nullptr;
}

void CNativeHostUI::Place() {
  if (widget_ == nullptr || manager_ == nullptr) return;
  auto* window = dynamic_cast<CWindowWnd*>(manager_->GetHost());
  GtkWidget* area = window != nullptr ? window->GetChildArea() : nullptr;
  if (area == nullptr) return;
  const RECT& rc = GetPos();
  if (area_ != area) {
    Detach();
    area_ = area;
    gtk_fixed_put(GTK_FIXED(area_), widget_, rc.left, rc.top);
  } else {
    gtk_fixed_move(GTK_FIXED(area_), widget_, rc.left, rc.top);
  }
  // GTK reads -1 as no request, so sizes start at 1; an empty rectangle is hidden by the next
  // call.
  gtk_widget_set_size_request(widget_, std::max(RectWidth(rc), 1), std::max(RectHeight(rc), 1));
  gtk_widget_set_visible(widget_, IsVisible() && !IsRectEmpty(rc));
}

void CNativeHostUI::SetPos(RECT rc, bool needInvalidate) {
  CControlUI::SetPos(rc, needInvalidate);
  Place();
}

void CNativeHostUI::SetVisible(bool visible) {
  CControlUI::SetVisible(visible);
  Place();
}

void CNativeHostUI::SetInternVisible(bool visible) {
  CControlUI::SetInternVisible(visible);
  Place();
}

}  // namespace DuiLib
