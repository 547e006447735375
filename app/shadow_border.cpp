/*
 * Keeps the shadow window's layout, shape and pixels in step with its size. A size change runs
 * through the base class and then PaintShadow, which lays out the skin, cuts the shape where there
 * is no alpha, and asks for a repaint. OnPaint later lays the ground and draws the skin on it.
 */
#include "app/shadow_border.h"

namespace app {

using namespace DuiLib;

LRESULT CShadowBorder::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CLOSE:
      DestroyWindow();
      return 0;
    case WM_SIZE: {
      const LRESULT result = WindowImplBase::HandleMessage(msg, wParam, lParam);
      PaintShadow();
      return result;
    }
    default:
      return WindowImplBase::HandleMessage(msg, wParam, lParam);
  }
}

void CShadowBorder::PaintShadow() {
  if (GetGtkWindow() == nullptr || m_PaintManager.GetRoot() == nullptr) return;
  const RECT rc = GetWindowRect();
  m_PaintManager.SetClientSize(RectWidth(rc), RectHeight(rc));
  if (!HasAlphaVisual()) CutOutMiddle();
  InvalidateRect(RECT{0, 0, RectWidth(rc), RectHeight(rc)});
}

void CShadowBorder::CutOutMiddle() {
  const RECT rc = GetWindowRect();
  const cairo_rectangle_int_t whole{0, 0, RectWidth(rc), RectHeight(rc)};
  // A 300 by 200 window loses a 280 by 180 middle at (10, 10). At 20 pixels or less either way
  // there is nothing to cut, and the shape stays whole.
  const cairo_rectangle_int_t middle{kMargin, kMargin, RectWidth(rc) - 2 * kMargin, RectHeight(rc) - 2 * kMargin};
  cairo_region_t* ring = cairo_region_create_rectangle(&whole);
  if (middle.width > 0 && middle.height > 0) cairo_region_subtract_rectangle(ring, &middle);
  gtk_widget_shape_combine_region(GetGtkWindow(), ring);
  cairo_region_destroy(ring);
}

void CShadowBorder::StackBeneath(CWindowWnd& window) {
  if (GetGtkWindow() == nullptr || window.GetGtkWindow() == nullptr) return;
  GdkWindow* shadow = gtk_widget_get_window(GetGtkWindow());
  GdkWindow* above = gtk_widget_get_window(window.GetGtkWindow());
  // FALSE puts the shadow below `above` rather than over it.
  if (shadow != nullptr && above != nullptr) gdk_window_restack(shadow, above, FALSE);
}

void CShadowBorder::OnPaint(cairo_t* cr, const RECT& rcPaint) {
  cairo_save(cr);
  if (HasAlphaVisual()) {
    cairo_set_source_rgba(cr, 0, 0, 0, 0);
  } else {
    cairo_set_source_rgb(cr, 1, 1, 1);
  }
  // SOURCE replaces the old pixels; blending a fully transparent colour over them would change
  // nothing.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_restore(cr);
  m_PaintManager.Paint(cr, rcPaint);
}

}  // namespace app
