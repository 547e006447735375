/*
 * Implements what all controls share: state setters, layout and repaint requests, painting, event
 * handling and attribute parsing. Setters for colours, images and text ask for a repaint through
 * Invalidate, while those for size rules ask for a new layout through NeedParentUpdate. The layout
 * then comes back through SetPos, which stores rc_item_ and clears update_needed_, and DoPaint
 * draws into that rectangle. Most of this works without a manager: requests to it are skipped
 * while manager_ is null.
 */
#include "kit/control_ui.h"

#include <algorithm>

#include "kit/paint_manager_ui.h"
#include "kit/render_engine.h"
#include "platform/text.h"

namespace DuiLib {

CControlUI::CControlUI() = default;

CControlUI::~CControlUI() {
  // Listeners run while manager_ and parent_ are still set, but the derived parts of the control
  // are already destroyed, so a virtual call made on it here reaches the CControlUI version.
  OnDestroy(this);
  if (manager_ != nullptr) manager_->ForgetControl(this);
}

void* CControlUI::GetInterface(std::string_view name) {
  if (name == "Control") return this;
  return nullptr;
}

// Passing a null manager detaches the control and skips Init. With init false the pointers change
// but DoInit and OnInit do not run.
void CControlUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
  manager_ = manager;
  parent_ = parent;
  if (init && manager != nullptr) Init();
}

bool CControlUI::IsDescendantOf(const CControlUI* ancestor) const {
  // The walk starts at the control itself, so a control counts as its own descendant. A null
  // ancestor gives false, because the loop ends before comparing it.
  for (const CControlUI* c = this; c != nullptr; c = c->parent_) {
    if (c == ancestor) return true;
  }
  return false;
}

void CControlUI::SetText(std::string_view text) {
  if (text_ == text) return;
  text_ = text;
  Invalidate();
}

std::string CControlUI::GetVirtualWnd() const {
  for (const CControlUI* c = this; c != nullptr; c = c->parent_) {
    if (!c->virtual_wnd_.empty()) return c->virtual_wnd_;
  }
  return std::string();
}

void CControlUI::SetBkColor(DWORD color) {
  if (bk_color_ == color) return;
  bk_color_ = color;
  Invalidate();
}

void CControlUI::SetBkColor2(DWORD color) {
  bk_color2_ = color;
  Invalidate();
}

void CControlUI::SetBorderColor(DWORD color) {
  border_color_ = color;
  Invalidate();
}

void CControlUI::SetFocusBorderColor(DWORD color) {
  focus_border_color_ = color;
  Invalidate();
}

void CControlUI::SetBorderSize(int size) {
  border_size_ = size;
  Invalidate();
}

void CControlUI::SetBkImage(std::string_view image) {
  if (bk_image_ == image) return;
  bk_image_ = image;
  Invalidate();
}

void CControlUI::SetForeImage(std::string_view image) {
  if (fore_image_ == image) return;
  fore_image_ = image;
  Invalidate();
}

void CControlUI::SetPos(RECT rc, bool needInvalidate) {
  rc = RECT{ClampCoordinate(rc.left), ClampCoordinate(rc.top), ClampCoordinate(rc.right),
            ClampCoordinate(rc.bottom)};
  // A reversed rectangle collapses to zero size at its left or top edge: left 80 with right 50
  // becomes 80 to 80, so the width is never negative.
  if (rc.right < rc.left) rc.right = rc.left;
  if (rc.bottom < rc.top) rc.bottom = rc.top;
  RECT old = rc_item_;
  // Must run before rc_item_ changes, since Invalidate reads it. Without this the place the
  // control moves away from would keep its old picture.
  if (needInvalidate && !IsRectEmpty(old) && !(old == rc)) Invalidate();
  rc_item_ = rc;
  update_needed_ = false;
  if (needInvalidate) Invalidate();
  // Fires on a plain move too, not just on a change of size. The new rectangle is already stored,
  // so listeners can read GetPos.
  if (!(old == rc)) OnSize(this);
}

void CControlUI::SetPadding(RECT rc) {
  rc_padding_ = rc;
  NeedParentUpdate();
}

void CControlUI::SetFixedXY(SIZE xy) {
  fixed_xy_ = xy;
  // The position matters to the layout only for a float control; for others the value is kept
  // until SetFloat turns floating on.
  if (float_) NeedParentUpdate();
}

void CControlUI::SetFixedWidth(int cx) {
  // Negative sizes are ignored and the old value stays. The other width and height setters follow
  // the same rule.
  if (cx < 0 || fixed_.cx == cx) return;
  fixed_.cx = cx;
  NeedParentUpdate();
}

void CControlUI::SetFixedHeight(int cy) {
  if (cy < 0 || fixed_.cy == cy) return;
  fixed_.cy = cy;
  NeedParentUpdate();
}

void CControlUI::SetMinWidth(int cx) {
  if (cx < 0 || min_.cx == cx) return;
  min_.cx = cx;
  NeedParentUpdate();
}

void CControlUI::SetMaxWidth(int cx) {
  if (cx < 0 || max_.cx == cx) return;
  max_.cx = cx;
  NeedParentUpdate();
}

void CControlUI::SetMinHeight(int cy) {
  if (cy < 0 || min_.cy == cy) return;
  min_.cy = cy;
  NeedParentUpdate();
}

void CControlUI::SetMaxHeight(int cy) {
  if (cy < 0 || max_.cy == cy) return;
  max_.cy = cy;
  NeedParentUpdate();
}

SIZE CControlUI::EstimateSize(SIZE available) {
  (void)available;
  return fixed_;
}

void CControlUI::SetVisible(bool visible) {
  if (visible_ == visible) return;
  // The control may already be hidden through intern_visible_. Comparing IsVisible before and
  // after avoids a new layout when the change has no visible effect.
  bool was_visible = IsVisible();
  visible_ = visible;
  // A hidden control must not keep the keyboard focus.
  if (focused_ && !visible && manager_ != nullptr) manager_->SetFocus(nullptr);
  if (IsVisible() != was_visible) NeedParentUpdate();
}

void CControlUI::SetInternVisible(bool visible) {
  // Unlike SetVisible this asks for no layout, so the caller has to see to that.
  intern_visible_ = visible;
  if (!visible && focused_ && manager_ != nullptr) manager_->SetFocus(nullptr);
}

void CControlUI::SetEnabled(bool enable) {
  if (enabled_ == enable) return;
  enabled_ = enable;
  Invalidate();
}

void CControlUI::SetMouseEnabled(bool enable) { mouse_enabled_ = enable; }

void CControlUI::SetKeyboardEnabled(bool enable) { keyboard_enabled_ = enable; }

void CControlUI::SetFocus() {
  if (manager_ != nullptr) manager_->SetFocus(this);
}

void CControlUI::SetFloat(bool is_float) {
  if (float_ == is_float) return;
  float_ = is_float;
  NeedParentUpdate();
}

void CControlUI::Invalidate() {
  if (!IsVisible() || manager_ == nullptr) return;
  RECT rc = rc_item_;
  // Only the part that shows through every parent's clip needs painting.
  for (CControlUI* p = parent_; p != nullptr; p = p->parent_) {
    // The rectangle shrinks at every level: a child from 90 to 130 in a parent that ends at 100
    // repaints 90 to 100. With no overlap nothing is repainted.
    if (!IntersectRect(&rc, rc, p->GetPos())) return;
  }
  manager_->Invalidate(rc);
}

void CControlUI::NeedUpdate() {
  // A hidden control drops the request and update_needed_ stays as it was. SetVisible asks for a
  // layout when the control shows again.
  if (!IsVisible()) return;
  update_needed_ = true;
  Invalidate();
  if (manager_ != nullptr) manager_->NeedUpdate();
}

void CControlUI::NeedParentUpdate() {
  if (parent_ != nullptr) {
    parent_->NeedUpdate();
    parent_->Invalidate();
  } else {
    NeedUpdate();
  }
  // Still needed after the calls above: NeedUpdate returns early for a hidden control, for example
  // a root that has just been hidden, and the manager would not hear of the change.
  if (manager_ != nullptr) manager_->NeedUpdate();
}

CControlUI* CControlUI::FindControl(FINDCONTROLPROC proc, void* data, UINT flags) {
  if ((flags & UIFIND_VISIBLE) != 0 && !IsVisible()) return nullptr;
  if ((flags & UIFIND_ENABLED) != 0 && !IsEnabled()) return nullptr;
  // With UIFIND_HITTEST the data must point to a POINT, and proc receives the same pointer.
  // Controls with the mouse turned off are passed over.
  if ((flags & UIFIND_HITTEST) != 0 &&
      (!mouse_enabled_ || !PtInRect(rc_item_, *static_cast<const POINT*>(data)))) {
    return nullptr;
  }
  if ((flags & UIFIND_UPDATETEST) != 0 && !update_needed_) return nullptr;
  return proc(this, data);
}

void CControlUI::DoPaint(cairo_t* cr, const RECT& rcPaint) {
  // Keeps the damaged part of this control in rc_paint_, which DrawImage reads later. The steps
  // below run back to front, so the border lies on top of the text.
  if (!IntersectRect(&rc_paint_, rcPaint, rc_item_)) return;
  PaintBkColor(cr);
  PaintBkImage(cr);
  PaintStatusImage(cr);
  PaintText(cr);
  PaintBorder(cr);
}

void CControlUI::PaintBkColor(cairo_t* cr) {
  // Colour 0 means not set. A second colour alone paints nothing, as the gradient needs bk_color_
  // too.
  if (bk_color_ == 0) return;
  if (bk_color2_ != 0) {
    CRenderEngine::DrawGradient(cr, rc_item_, bk_color_, bk_color2_, true);
  } else {
    CRenderEngine::DrawColor(cr, rc_item_, bk_color_);
  }
}

void CControlUI::PaintBkImage(cairo_t* cr) {
  if (!bk_image_.empty()) DrawImage(cr, bk_image_);
}

void CControlUI::PaintStatusImage(cairo_t* cr) { (void)cr; }

void CControlUI::PaintText(cairo_t* cr) { (void)cr; }

void CControlUI::PaintBorder(cairo_t* cr) {
  if (border_size_ <= 0) return;
  // Without a focus colour of its own, a focused control keeps the normal border colour.
  DWORD color = focused_ && focus_border_color_ != 0 ? focus_border_color_ : border_color_;
  if (color == 0) return;
  if (border_round_.cx > 0 || border_round_.cy > 0) {
    CRenderEngine::DrawRoundRect(cr, rc_item_, border_size_, border_round_.cx, border_round_.cy, color);
  } else {
    CRenderEngine::DrawRect(cr, rc_item_, border_size_, color);
  }
}

bool CControlUI::DrawImage(cairo_t* cr, std::string_view image, std::string_view modify) {
  return CRenderEngine::DrawImageString(cr, manager_, rc_item_, rc_paint_, image, modify);
}

void CControlUI::Event(TEventUI& event) {
  // A listener can stop the event here: when OnEvent returns false, DoEvent does not run.
  if (OnEvent(&event)) DoEvent(event);
}

void CControlUI::DoEvent(TEventUI& event) {
  switch (event.Type) {
    case UIEVENT_SETCURSOR:
      if (manager_ != nullptr && manager_->GetHost() != nullptr) manager_->GetHost()->SetCursor(UICURSOR_ARROW);
      return;
    case UIEVENT_SETFOCUS:
      focused_ = true;
      Invalidate();
      return;
    case UIEVENT_KILLFOCUS:
      focused_ = false;
      Invalidate();
      return;
    case UIEVENT_TIMER:
      if (manager_ != nullptr) manager_->SendNotify(this, DUI_MSGTYPE_TIMER, event.wParam, event.lParam);
      return;
    case UIEVENT_CONTEXTMENU:
      // Without menu_used_ the event falls through to the parent, so a container can offer one
      // menu for the controls inside it. The sender is then the container, not the control under
      // the mouse.
      if (menu_used_ && manager_ != nullptr) {
        TNotifyUI msg;
        msg.sType = DUI_MSGTYPE_MENU;
        msg.pSender = this;
        msg.ptMouse = event.ptMouse;
        msg.wParam = event.wParam;
        msg.lParam = event.lParam;
        manager_->SendNotify(msg);
        return;
      }
      break;
    default:
      break;
  }
  // What a control does not use goes on to its parent (the wheel scrolls the
  // list a row belongs to, for example).
  if (parent_ != nullptr) parent_->DoEvent(event);
}

bool CControlUI::Activate() { return IsVisible() && IsEnabled(); }

void CControlUI::Init() {
  // The control's own setup comes first, so OnInit listeners find it finished.
  DoInit();
  OnInit(this);
}

void CControlUI::SetAttribute(std::string_view name, std::string_view value) {
  if (name == "name") {
    SetName(value);
  } else if (name == "text") {
    SetText(value);
  } else if (name == "tooltip") {
    SetToolTip(value);
  } else if (name == "userdata") {
    SetUserData(value);
  } else if (name == "tag") {
    SetTag(static_cast<UINT_PTR>(platform::ParseIntLikeAtoi(value)));
  } else if (name == "virtualwnd") {
    SetVirtualWnd(value);
  } else if (name == "visible") {
    SetVisible(ParseBool(value));
  } else if (name == "enabled") {
    SetEnabled(ParseBool(value));
  } else if (name == "mouse") {
    SetMouseEnabled(ParseBool(value));
  } else if (name == "keyboard") {
    SetKeyboardEnabled(ParseBool(value));
  } else if (name == "float") {
    SetFloat(ParseBool(value));
  } else if (name == "menu") {
    SetContextMenuUsed(ParseBool(value));
  } else if (name == "pos") {
    // For example 10,20,110,50 gives position 10,20 and size 100 x 30. A later width or height
    // attribute replaces that size, since attributes apply in the order they are set.
    RECT rc = ParseRect(value);
    SetFixedXY(SIZE{rc.left, rc.top});
    SetFixedWidth(rc.right - rc.left);
    SetFixedHeight(rc.bottom - rc.top);
  } else if (name == "padding") {
    SetPadding(ParseRect(value));
  } else if (name == "width") {
    SetFixedWidth(ParseMeasure(value));
  } else if (name == "height") {
    SetFixedHeight(ParseMeasure(value));
  } else if (name == "minwidth") {
    SetMinWidth(ParseMeasure(value));
  } else if (name == "minheight") {
    SetMinHeight(ParseMeasure(value));
  } else if (name == "maxwidth") {
    SetMaxWidth(ParseMeasure(value));
  } else if (name == "maxheight") {
    SetMaxHeight(ParseMeasure(value));
  } else if (name == "bkcolor" || name == "bkcolor1") {
    SetBkColor(ParseColor(value));
  } else if (name == "bkcolor2") {
    SetBkColor2(ParseColor(value));
  } else if (name == "bordercolor") {
    SetBorderColor(ParseColor(value));
  } else if (name == "focusbordercolor") {
    SetFocusBorderColor(ParseColor(value));
  } else if (name == "bordersize") {
    SetBorderSize(ParseMeasure(value));
  } else if (name == "borderround") {
    border_round_ = ParseSize(value);
  } else if (name == "bkimage") {
    SetBkImage(value);
  } else if (name == "foreimage") {
    SetForeImage(value);
  }
}

// Reads one pair per round. For width="80" the = is at 5 and the quotes at 6 and 9, so the value
// is the two characters from 7, and the next round starts at 10. Malformed input ends the loop,
// but pairs read before it stay applied.
void CControlUI::ApplyAttributeList(std::string_view list) {
  size_t at = 0;
  while (at < list.size()) {
    while (at < list.size() && (list[at] == ' ' || list[at] == '\t' || list[at] == '\r' || list[at] == '\n')) {
      ++at;
    }
    size_t eq = list.find('=', at);
    if (eq == std::string_view::npos) return;
    std::string_view name = platform::Trim(list.substr(at, eq - at));
    size_t quote_at = eq + 1;
    while (quote_at < list.size() && list[quote_at] == ' ') ++quote_at;
    if (quote_at >= list.size() || (list[quote_at] != '"' && list[quote_at] != '\'')) return;
    char quote = list[quote_at];
    // The value ends at the next quote of the same kind, so a single-quoted value may contain
    // double quotes. There is no escape character.
    size_t end = list.find(quote, quote_at + 1);
    if (end == std::string_view::npos) return;
    SetAttribute(name, list.substr(quote_at + 1, end - quote_at - 1));
    at = end + 1;
  }
}

}  // namespace DuiLib
