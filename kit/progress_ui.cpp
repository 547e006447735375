/*
 * Turns a value between two limits into a filled strip of the control and paints it. Direction,
 * limits and value, set in code or by attribute, go through setters that store and request a
 * repaint. Painting asks GetFilledRect for the strip, lays down the colour, then the image over
 * it.
 */
#include "kit/progress_ui.h"

#include <algorithm>

#include "kit/render_engine.h"
#include "platform/text.h"

namespace DuiLib {

CProgressUI::CProgressUI() { text_style_ = DT_SINGLELINE | DT_CENTER | DT_VCENTER; }

void* CProgressUI::GetInterface(std::string_view name) {
  if (name == "Progress") return this;
  return CLabelUI::GetInterface(name);
}

void CProgressUI::SetHorizontal(bool horizontal) {
  horizontal_ = horizontal;
  Invalidate();
}

void CProgressUI::SetMinValue(int value) {
  min_ = value;
  Invalidate();
}

void CProgressUI::SetMaxValue(int value) {
  max_ = value;
  Invalidate();
}

void CProgressUI::SetValue(int value) {
  // std::clamp needs ordered bounds, hence the min and max around the limits. The limits held now
  // apply: with 0 to 100, a value of 150 is stored as 100.
  value = std::clamp(value, std::min(min_, max_), std::max(min_, max_));
  if (value_ == value) return;
  value_ = value;
  Invalidate();
}

RECT CProgressUI::GetFilledRect() const {
  RECT rc = rc_item_;
  if (max_ <= min_) return RECT{rc.left, rc.top, rc.left, rc.bottom};
  // Clamped again because the limit setters leave value_ alone. Width 200, limits 0 to 100 and
  // value 25 fill 50 pixels.
  const int64_t done = std::clamp(value_, min_, max_) - min_;
  const int64_t span = max_ - min_;
  if (horizontal_) {
    rc.right = rc.left + static_cast<int>(RectWidth(rc) * done / span);
  } else {
    // A vertical bar grows upwards from its bottom edge.
    rc.top = rc.bottom - static_cast<int>(RectHeight(rc) * done / span);
  }
  return rc;
}

void CProgressUI::PaintStatusImage(cairo_t* cr) {
  RECT filled = GetFilledRect();
  if (IsRectEmpty(filled)) return;
  if (fore_color_ != 0) CRenderEngine::DrawColor(cr, filled, fore_color_);
  if (fore_image_.empty()) return;
  cairo_save(cr);
  cairo_rectangle(cr, filled.left, filled.top, RectWidth(filled), RectHeight(filled));
  cairo_clip(cr);
  DrawImage(cr, fore_image_);
  cairo_restore(cr);
}

void CProgressUI::SetAttribute(std::string_view name, std::string_view value) {
  if (name == "hor") {
    SetHorizontal(ParseBool(value));
  } else if (name == "min") {
    SetMinValue(platform::ParseIntLikeAtoi(value));
  } else if (name == "max") {
    SetMaxValue(platform::ParseIntLikeAtoi(value));
  } else if (name == "value") {
    SetValue(platform::ParseIntLikeAtoi(value));
  } else if (name == "forecolor") {
    fore_color_ = ParseColor(value);
  } else {
    CLabelUI::SetAttribute(name, value);
  }
}

}  // namespace DuiLib
