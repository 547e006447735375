/*
 * Turns mouse, keyboard and focus events into bits of one state word, which the paint methods read
 * to choose the image, background and text colour. A press sets the pushed and captured bits;
 * captured lasts until the release, so moves in between can lift and restore pushed. A release
 * over the control and the Space or Enter key both end in Activate, the one place here that sends
 * the click. Event handlers change the state and call Invalidate; they draw nothing themselves.
 */
#include "kit/button_ui.h"

#include "kit/paint_manager_ui.h"
#include "kit/render_engine.h"

namespace DuiLib {

CButtonUI::CButtonUI() {
  text_style_ = DT_SINGLELINE | DT_VCENTER | DT_CENTER;
  keyboard_enabled_ = true;
}

void* CButtonUI::GetInterface(std::string_view name) {
  if (name == "Button") return this;
  return CLabelUI::GetInterface(name);
}

bool CButtonUI::Activate() {
  // The base class decides first, and a refusal sends no click. Without a manager the activation
  // still counts as done, but nobody is told.
  if (!CControlUI::Activate()) return false;
  if (manager_ != nullptr) manager_->SendNotify(this, DUI_MSGTYPE_CLICK);
  return true;
}

void CButtonUI::SetEnabled(bool enable) {
  CControlUI::SetEnabled(enable);
  // Asks IsEnabled() rather than the argument, so the resulting state counts. Clearing the whole
  // word also drops the captured bit, so a button disabled in mid-press does not click when the
  // mouse is released.
  if (!IsEnabled()) button_state_ = 0;
}

void CButtonUI::SetButtonState(UINT state) {
  if (button_state_ == state) return;
  button_state_ = state;
  Invalidate();
}

void CButtonUI::DoEvent(TEventUI& event) {
  switch (event.Type) {
    case UIEVENT_SETFOCUS:
    case UIEVENT_KILLFOCUS:
      CLabelUI::DoEvent(event);
      return;
    case UIEVENT_KEYDOWN:
      if (IsKeyboardEnabled() && (event.chKey == VK_SPACE || event.chKey == VK_RETURN)) {
        Activate();
        return;
      }
      break;
    case UIEVENT_BUTTONDOWN:
    // A double click counts as a press, so the second of two quick clicks also presses the button
    // and can click on release.
    case UIEVENT_DBLCLICK:
      if (PtInRect(rc_item_, event.ptMouse) && IsEnabled()) {
        button_state_ |= UISTATE_PUSHED | UISTATE_CAPTURED;
        Invalidate();
      }
      return;
    case UIEVENT_MOUSEMOVE:
      // Only a press that began here is followed. Dragging out clears pushed but keeps captured;
      // dragging back in sets pushed again. The comparison avoids a repaint for each move that
      // stays on the same side of the edge.
      if ((button_state_ & UISTATE_CAPTURED) != 0) {
        UINT pushed = PtInRect(rc_item_, event.ptMouse) ? UINT{UISTATE_PUSHED} : 0u;
        if ((button_state_ & UISTATE_PUSHED) != pushed) {
          button_state_ = (button_state_ & ~UISTATE_PUSHED) | pushed;
          Invalidate();
        }
      }
      return;
    case UIEVENT_BUTTONUP:
      if ((button_state_ & UISTATE_CAPTURED) != 0) {
        // Both bits go before Activate, so the click is sent with the button already up. A release
        // outside the rectangle ends the press without a click.
        button_state_ &= ~(UISTATE_PUSHED | UISTATE_CAPTURED);
        Invalidate();
        if (PtInRect(rc_item_, event.ptMouse)) Activate();
      }
      return;
    case UIEVENT_MOUSEENTER:
      if (IsEnabled()) {
        button_state_ |= UISTATE_HOT;
        Invalidate();
      }
      return;
    case UIEVENT_MOUSELEAVE:
      if (IsEnabled()) {
        button_state_ &= ~UISTATE_HOT;
        Invalidate();
      }
      return;
    case UIEVENT_SETCURSOR:
      if (manager_ != nullptr && manager_->GetHost() != nullptr) manager_->GetHost()->SetCursor(UICURSOR_HAND);
      return;
    default:
      break;
  }
  CLabelUI::DoEvent(event);
}

void CButtonUI::SetNormalImage(std::string_view image) {
  normal_image_ = image;
  Invalidate();
}

void CButtonUI::SetHotImage(std::string_view image) {
  hot_image_ = image;
  Invalidate();
}

void CButtonUI::SetPushedImage(std::string_view image) {
  pushed_image_ = image;
  Invalidate();
}

void CButtonUI::SetFocusedImage(std::string_view image) {
  focused_image_ = image;
  Invalidate();
}

void CButtonUI::SetDisabledImage(std::string_view image) {
  disabled_image_ = image;
  Invalidate();
}

DWORD CButtonUI::StateTextColor() const {
  // A colour of 0 means "not set" and falls through to the next state. A button both pushed and
  // hot, with only a hot colour set, is therefore written in the hot colour.
  if ((button_state_ & UISTATE_PUSHED) != 0 && pushed_text_color_ != 0) return pushed_text_color_;
  if ((button_state_ & UISTATE_HOT) != 0 && hot_text_color_ != 0) return hot_text_color_;
  if (IsFocused() && focused_text_color_ != 0) return focused_text_color_;
  return 0;
}

// Only one state branch runs, so a pushed button without a pushed image shows the normal image
// even while hot. A state image that draws replaces the normal and fore images; a missing or
// failing one falls through to them, over any state background already painted.
void CButtonUI::PaintStatusImage(cairo_t* cr) {
  if (!IsEnabled()) {
    if (!disabled_image_.empty() && DrawImage(cr, disabled_image_)) return;
  } else if ((button_state_ & UISTATE_PUSHED) != 0) {
    if (pushed_bk_color_ != 0) CRenderEngine::DrawColor(cr, rc_item_, pushed_bk_color_);
    if (!pushed_image_.empty() && DrawImage(cr, pushed_image_)) {
      if (!pushed_fore_image_.empty()) DrawImage(cr, pushed_fore_image_);
      return;
    }
  } else if ((button_state_ & UISTATE_HOT) != 0) {
    if (hot_bk_color_ != 0) CRenderEngine::DrawColor(cr, rc_item_, hot_bk_color_);
    if (!hot_image_.empty() && DrawImage(cr, hot_image_)) {
      if (!hot_fore_image_.empty()) DrawImage(cr, hot_fore_image_);
      return;
    }
  } else if (IsFocused()) {
    if (!focused_image_.empty() && DrawImage(cr, focused_image_)) return;
  }
  if (!normal_image_.empty()) DrawImage(cr, normal_image_);
  if (!fore_image_.empty()) DrawImage(cr, fore_image_);
}

void CButtonUI::PaintText(cairo_t* cr) {
  // StateTextColor gives 0 when no state has a colour of its own, which leaves the choice to the
  // label's EffectiveTextColor.
  DrawLabelText(cr, rc_item_, text_, EffectiveTextColor(StateTextColor()), nullptr);
}

void CButtonUI::SetAttribute(std::string_view name, std::string_view value) {
  if (name == "normalimage") {
    SetNormalImage(value);
  } else if (name == "hotimage") {
    SetHotImage(value);
  } else if (name == "hotforeimage") {
    hot_fore_image_ = value;
  } else if (name == "pushedimage") {
    SetPushedImage(value);
  } else if (name == "pushedforeimage") {
    pushed_fore_image_ = value;
  } else if (name == "focusedimage") {
    SetFocusedImage(value);
  } else if (name == "disabledimage") {
    SetDisabledImage(value);
  } else if (name == "hottextcolor") {
    SetHotTextColor(ParseColor(value));
  } else if (name == "pushedtextcolor") {
    SetPushedTextColor(ParseColor(value));
  } else if (name == "focusedtextcolor") {
    SetFocusedTextColor(ParseColor(value));
  } else if (name == "hotbkcolor") {
    SetHotBkColor(ParseColor(value));
  } else if (name == "pushedbkcolor") {
    pushed_bk_color_ = ParseColor(value);
  } else {
    CLabelUI::SetAttribute(name, value);
  }
}

}  // namespace DuiLib
