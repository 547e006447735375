/*
 * Holds a label's text settings and turns them into measuring and drawing calls on CRenderEngine.
 * Skin attributes arrive in SetAttribute, which parses them and goes through the setters; those
 * that alter the look also invalidate the control. Painting resolves the colour from the current
 * state, shrinks the rectangle by the padding and draws plain text or markup.
 */
#include "kit/label_ui.h"

#include "kit/paint_manager_ui.h"
#include "platform/text.h"

namespace DuiLib {

CLabelUI::CLabelUI() { keyboard_enabled_ = false; }

// The result is a CLabelUI pointer passed as void*, so the caller must cast it back to exactly
// that type.
void* CLabelUI::GetInterface(std::string_view name) {
  if (name == "Label") return this;
  return CControlUI::GetInterface(name);
}

void CLabelUI::SetTextStyle(UINT style) {
  text_style_ = style;
  Invalidate();
}

void CLabelUI::SetTextColor(DWORD color) {
  text_color_ = color;
  Invalidate();
}

void CLabelUI::SetDisabledTextColor(DWORD color) {
  disabled_text_color_ = color;
  Invalidate();
}

void CLabelUI::SetFont(int index) {
  font_ = index;
  Invalidate();
}

void CLabelUI::SetTextPadding(RECT rc) {
  rc_text_padding_ = rc;
  Invalidate();
}

void CLabelUI::SetShowHtml(bool show) {
  show_html_ = show;
  Invalidate();
}

SIZE CLabelUI::EstimateSize(SIZE available) {
  if (!auto_calc_width_ || manager_ == nullptr) return CControlUI::EstimateSize(available);
  // Word breaking is masked out so that the full unwrapped width is measured. A text 80 wide with
  // side paddings of 5 asks for 90; the height stays the fixed one. Without a manager the base
  // class decides.
  SIZE text = CRenderEngine::GetTextSize(manager_, text_, font_, text_style_ & ~DT_WORDBREAK);
  return SIZE{text.cx + rc_text_padding_.left + rc_text_padding_.right, fixed_.cy};
}

// The first colour that is not 0 wins: state colour, the label's own, then the manager's default.
// A disabled label ignores the state colour. As 0 means unset, it cannot be used as a colour.
DWORD CLabelUI::EffectiveTextColor(DWORD state_color) const {
  if (!IsEnabled()) {
    if (disabled_text_color_ != 0) return disabled_text_color_;
    return manager_ != nullptr ? manager_->GetDefaultDisabledColor() : 0xFFA7A6AA;
  }
  if (state_color != 0) return state_color;
  if (text_color_ != 0) return text_color_;
  return manager_ != nullptr ? manager_->GetDefaultFontColor() : 0xFF000000;
}

void CLabelUI::DrawLabelText(cairo_t* cr, RECT rc, std::string_view text, DWORD color,
                             std::vector<HtmlLink>* links) {
  // rc is a copy, so the padding does not change the caller's rectangle. If nothing remains, links
  // is left untouched.
  rc.left += rc_text_padding_.left;
  rc.top += rc_text_padding_.top;
  rc.right -= rc_text_padding_.right;
  rc.bottom -= rc_text_padding_.bottom;
  if (IsRectEmpty(rc) || text.empty()) return;
  if (show_html_) {
    CRenderEngine::DrawHtmlText(cr, manager_, rc, text, color, links, font_, text_style_);
  } else {
    CRenderEngine::DrawText(cr, manager_, rc, text, color, font_, text_style_);
  }
}

void CLabelUI::PaintText(cairo_t* cr) { DrawLabelText(cr, rc_item_, text_, EffectiveTextColor(0), nullptr); }

void CLabelUI::SetAttribute(std::string_view name, std::string_view value) {
  if (name == "align") {
    // Both bits are cleared first, so "left", or a value not recognised, ends up left-aligned.
    UINT style = text_style_ & ~(DT_CENTER | DT_RIGHT);
    if (value.find("center") != std::string_view::npos) style |= DT_CENTER;
    if (value.find("right") != std::string_view::npos) style |= DT_RIGHT;
    SetTextStyle(style);
  } else if (name == "valign") {
    UINT style = text_style_ & ~(DT_VCENTER | DT_BOTTOM);
    if (value.find("vcenter") != std::string_view::npos || value.find("center") != std::string_view::npos) {
      style |= DT_VCENTER;
    }
    if (value.find("bottom") != std::string_view::npos) style |= DT_BOTTOM;
    SetTextStyle(style);
  } else if (name == "endellipsis") {
    SetTextStyle(ParseBool(value) ? text_style_ | DT_END_ELLIPSIS : text_style_ & ~DT_END_ELLIPSIS);
  } else if (name == "multiline" || name == "wordbreak") {
    // The two flags are switched as a pair, because DT_SINGLELINE, which is on by default, would
    // keep the text from wrapping.
    SetTextStyle(ParseBool(value) ? (text_style_ & ~DT_SINGLELINE) | DT_WORDBREAK
                                  : (text_style_ | DT_SINGLELINE) & ~DT_WORDBREAK);
  } else if (name == "font") {
    SetFont(platform::ParseIntLikeAtoi(value));
  } else if (name == "textcolor") {
    SetTextColor(ParseColor(value));
  } else if (name == "disabledtextcolor") {
    SetDisabledTextColor(ParseColor(value));
  } else if (name == "textpadding") {
    SetTextPadding(ParseRect(value));
  } else if (name == "showhtml") {
    SetShowHtml(ParseBool(value));
  } else if (name == "autocalcwidth") {
    SetAutoCalcWidth(ParseBool(value));
  } else {
    CControlUI::SetAttribute(name, value);
  }
}

}  // namespace DuiLib
