/*
 * Keeps two end buttons and a thumb in step with a range and a position, paints them, and turns
 * mouse input into scrolling. LayoutParts computes the rectangles and stores them; painting and
 * hit tests only read them, so a change to the bar's size, range, position or buttons needs a new
 * layout. Mouse moves go through MoveOwnerTo, which passes the new position to the owner. With an
 * owner set, pos_ changes only when SetScrollPos or SetScrollRange is called on the bar.
 */
#include "kit/scroll_bar_ui.h"

#include <algorithm>

#include "kit/container_ui.h"
#include "kit/paint_manager_ui.h"
#include "kit/render_engine.h"
#include "platform/text.h"

namespace DuiLib {
namespace {
constexpr int kDefaultBarSize = 16;
constexpr int kMinThumbSize = 10;
}  // namespace

CScrollBarUI::CScrollBarUI() {
  fixed_.cx = kDefaultBarSize;
  fixed_.cy = 0;
}

void* CScrollBarUI::GetInterface(std::string_view name) {
  if (name == "ScrollBar") return this;
  return CControlUI::GetInterface(name);
}

void CScrollBarUI::SetHorizontal(bool horizontal) {
  // The early return matters because the swap below must happen once per real change: the default
  // size of 16 by 0 becomes 0 by 16, and a second swap would undo it.
  if (horizontal_ == horizontal) return;
  horizontal_ = horizontal;
  std::swap(fixed_.cx, fixed_.cy);
  NeedParentUpdate();
}

void CScrollBarUI::SetScrollRange(int range) {
  range_ = std::max(0, range);
  // pos_ must stay within 0 and range_, since LayoutParts relies on that to keep the thumb on the
  // track.
  if (pos_ > range_) pos_ = range_;
  LayoutParts();
}

void CScrollBarUI::SetScrollPos(int pos) {
  pos_ = std::clamp(pos, 0, range_);
  LayoutParts();
  Invalidate();
}

void CScrollBarUI::SetPos(RECT rc, bool needInvalidate) {
  // The base call comes first because LayoutParts works from rc_item_.
  CControlUI::SetPos(rc, needInvalidate);
  LayoutParts();
}

void CScrollBarUI::LayoutParts() {
  const RECT& rc = rc_item_;
  const bool horizontal = horizontal_;
  const int length = horizontal ? RectWidth(rc) : RectHeight(rc);
  const int thickness = horizontal ? RectHeight(rc) : RectWidth(rc);
  // Half the length at most, so the buttons cannot overlap on a short bar. The next step also
  // keeps them no longer than the bar is thick.
  int button = show_buttons_ ? std::min(button_size_, length / 2) : 0;
  if (thickness > 0 && show_buttons_) button = std::min(button, thickness);
  if (horizontal) {
    rc_button1_ = RECT{rc.left, rc.top, rc.left + button, rc.bottom};
    rc_button2_ = RECT{rc.right - button, rc.top, rc.right, rc.bottom};
  } else {
    rc_button1_ = RECT{rc.left, rc.top, rc.right, rc.top + button};
    rc_button2_ = RECT{rc.left, rc.bottom - button, rc.right, rc.bottom};
  }
  const int track = length - 2 * button;
  // With no room between the buttons the thumb is empty, so it is neither painted nor hit by the
  // mouse.
  if (track <= 0) {
    rc_thumb_ = RECT{};
    return;
  }
  // The thumb shows the visible share of the content.
  const int visible = track;
  // The track length stands for the visible part of the content. A bar 232 long and 16 thick with
  // buttons of 16 has a track of 200; a range of 200 gives a thumb of 200 * 200 / 400 = 100. The
  // product is 64-bit so long bars cannot overflow it.
  int thumb = range_ > 0 ? static_cast<int>(static_cast<int64_t>(track) * visible / (visible + range_)) : track;
  // The lower limit is itself cut to the track, as std::clamp needs ordered bounds when the track
  // is shorter than the minimum thumb.
  thumb = std::clamp(thumb, std::min(kMinThumbSize, track), track);
  const int travel = track - thumb;
  // Maps the position onto the free space: with travel 100 and range 200, position 50 sits 25
  // pixels in. At the full range the thumb touches the far button.
  const int offset = range_ > 0 ? static_cast<int>(static_cast<int64_t>(travel) * pos_ / range_) : 0;
  if (horizontal) {
    int left = rc.left + button + offset;
    rc_thumb_ = RECT{left, rc.top, left + thumb, rc.bottom};
  } else {
    int top = rc.top + button + offset;
    rc_thumb_ = RECT{rc.left, top, rc.right, top + thumb};
  }
}

void CScrollBarUI::MoveOwnerTo(int pos) {
  pos = std::clamp(pos, 0, range_);
  // Without an owner the bar keeps the position itself.
  if (owner_ == nullptr) {
    SetScrollPos(pos);
    return;
  }
  // The owner scrolls on both axes at once, so its current position supplies the one this bar does
  // not control.
  SIZE now = owner_->GetScrollPos();
  if (horizontal_) {
    owner_->SetScrollPos(SIZE{pos, now.cy});
  } else {
    owner_->SetScrollPos(SIZE{now.cx, pos});
  }
}

void CScrollBarUI::DoPaint(cairo_t* cr, const RECT& rcPaint) {
  // rc_paint_ keeps the part of the bar that needs painting; the image calls below clip to it.
  if (!IntersectRect(&rc_paint_, rcPaint, rc_item_)) return;
  PaintBkColor(cr);
  if (!bk_normal_image_.empty()) DrawImage(cr, bk_normal_image_);
  if (show_buttons_) {
    for (const auto& [rc, image] : {std::pair{rc_button1_, &button1_image_}, std::pair{rc_button2_, &button2_image_}}) {
      if (IsRectEmpty(rc)) continue;
      // A missing image, or one that fails to draw, is replaced by the plain colour.
      if (image->empty() || !CRenderEngine::DrawImageString(cr, manager_, rc, rc_paint_, *image)) {
        CRenderEngine::DrawColor(cr, rc, button_color_);
      }
    }
  }
  if (!IsRectEmpty(rc_thumb_)) {
    const std::string* image = &thumb_image_;
    // Pushed goes before hot. A pushed thumb without its own image uses the hot one if it is also
    // hot, otherwise the normal one.
    if ((thumb_state_ & UISTATE_PUSHED) != 0 && !thumb_pushed_image_.empty()) {
      image = &thumb_pushed_image_;
    } else if ((thumb_state_ & UISTATE_HOT) != 0 && !thumb_hot_image_.empty()) {
      image = &thumb_hot_image_;
    }
    if (image->empty() || !CRenderEngine::DrawImageString(cr, manager_, rc_thumb_, rc_paint_, *image)) {
      CRenderEngine::DrawColor(cr, rc_thumb_, thumb_color_);
    }
    if (!rail_image_.empty()) CRenderEngine::DrawImageString(cr, manager_, rc_thumb_, rc_paint_, rail_image_);
  }
  PaintBorder(cr);
}

void CScrollBarUI::DoEvent(TEventUI& event) {
  switch (event.Type) {
    case UIEVENT_BUTTONDOWN:
    // Handled like a single press, so the second of two quick clicks on a button or the track also
    // scrolls.
    case UIEVENT_DBLCLICK: {
      if (!IsEnabled()) return;
      if (PtInRect(rc_thumb_, event.ptMouse)) {
        dragging_thumb_ = true;
        // The drag is measured from this position and point, not from the previous move, so
        // rounding does not add up.
        drag_start_pos_ = pos_;
        drag_start_point_ = event.ptMouse;
        thumb_state_ |= UISTATE_PUSHED | UISTATE_CAPTURED;
      } else if (PtInRect(rc_button1_, event.ptMouse)) {
        // Steps past either end are fine, because MoveOwnerTo clamps them.
        MoveOwnerTo(pos_ - line_size_);
      } else if (PtInRect(rc_button2_, event.ptMouse)) {
        MoveOwnerTo(pos_ + line_size_);
      } else {
        // A click on the track moves one page towards the point.
        const int page = horizontal_ ? RectWidth(rc_item_) : RectHeight(rc_item_);
        const bool before = horizontal_ ? event.ptMouse.x < rc_thumb_.left : event.ptMouse.y < rc_thumb_.top;
        MoveOwnerTo(before ? pos_ - page : pos_ + page);
      }
      Invalidate();
      return;
    }
    case UIEVENT_BUTTONUP:
      // Any release ends the drag, wherever the mouse is and even if the bar was disabled
      // meanwhile.
      dragging_thumb_ = false;
      thumb_state_ &= ~(UISTATE_PUSHED | UISTATE_CAPTURED);
      Invalidate();
      return;
    case UIEVENT_MOUSEMOVE: {
      if (!dragging_thumb_) {
        UINT hot = PtInRect(rc_thumb_, event.ptMouse) ? UINT{UISTATE_HOT} : 0u;
        // Repaints only when the hot state really changes, not on every mouse move.
        if ((thumb_state_ & UISTATE_HOT) != hot) {
          thumb_state_ = (thumb_state_ & ~UISTATE_HOT) | hot;
          Invalidate();
        }
        return;
      }
      const int length = horizontal_ ? RectWidth(rc_item_) : RectHeight(rc_item_);
      const int button = show_buttons_ ? std::min(button_size_, length / 2) : 0;
      const int travel = length - 2 * button - (horizontal_ ? RectWidth(rc_thumb_) : RectHeight(rc_thumb_));
      // A thumb that fills the track cannot move, and the division below needs a positive travel.
      if (travel <= 0) return;
      const int moved = horizontal_ ? event.ptMouse.x - drag_start_point_.x : event.ptMouse.y - drag_start_point_.y;
      // The reverse of the offset in LayoutParts: with travel 100 and range 200, a drag of 25
      // pixels scrolls by 50.
      MoveOwnerTo(drag_start_pos_ + static_cast<int>(static_cast<int64_t>(moved) * range_ / travel));
      return;
    }
    case UIEVENT_MOUSELEAVE:
      thumb_state_ &= ~UISTATE_HOT;
      Invalidate();
      return;
    case UIEVENT_MOUSEENTER:
      return;
    case UIEVENT_SCROLLWHEEL:
      // The wheel over the bar is left to the owner; without one it does nothing.
      if (owner_ != nullptr) owner_->DoEvent(event);
      return;
    default:
      CControlUI::DoEvent(event);
  }
}

void CScrollBarUI::SetAttribute(std::string_view name, std::string_view value) {
  if (name == "hor") {
    SetHorizontal(ParseBool(value));
  } else if (name == "linesize") {
    SetLineSize(ParseMeasure(value));
  } else if (name == "range") {
    SetScrollRange(ParseMeasure(value));
  } else if (name == "value") {
    // Clamped to the range held now, so the range has to be set first: with the default 100, a
    // value of 150 is stored as 100.
    SetScrollPos(ParseMeasure(value));
  } else if (name == "showbutton1" || name == "showbutton2" || name == "showbuttons") {
    // All three names set the same flag, so the buttons appear or vanish together.
    show_buttons_ = ParseBool(value);
    LayoutParts();
  } else if (name == "buttonsize") {
    button_size_ = std::max(0, ParseMeasure(value));
    LayoutParts();
  } else if (name == "button1normalimage") {
    button1_image_ = value;
  } else if (name == "button2normalimage") {
    button2_image_ = value;
  } else if (name == "thumbnormalimage") {
    thumb_image_ = value;
  } else if (name == "thumbhotimage") {
    thumb_hot_image_ = value;
  } else if (name == "thumbpushedimage") {
    thumb_pushed_image_ = value;
  } else if (name == "railnormalimage") {
    rail_image_ = value;
  } else if (name == "bknormalimage") {
    bk_normal_image_ = value;
  } else if (name == "thumbcolor") {
    thumb_color_ = ParseColor(value);
  } else if (name == "buttoncolor") {
    button_color_ = ParseColor(value);
  } else {
    CControlUI::SetAttribute(name, value);
  }
}

}  // namespace DuiLib
