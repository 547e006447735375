/*
 * Shows markup text and turns clicks on its links into notifications. Painting fills links_ with
 * each link's rectangle and target, and the mouse handling and GetLinkContent then read that list,
 * so no link can be hit before the first paint. A click counts only when press and release meet
 * the same link.
 */
#include "kit/text_ui.h"

#include "kit/paint_manager_ui.h"

namespace DuiLib {

CTextUI::CTextUI() {
  text_style_ = DT_WORDBREAK;
  show_html_ = true;
}

void* CTextUI::GetInterface(std::string_view name) {
  if (name == "Text") return this;
  return CLabelUI::GetInterface(name);
}

std::string CTextUI::GetLinkContent(int index) const {
  if (index < 0 || index >= GetLinkCount()) return std::string();
  return links_[index].target;
}

void CTextUI::PaintText(cairo_t* cr) { DrawLabelText(cr, rc_item_, text_, EffectiveTextColor(0), &links_); }

int CTextUI::LinkAt(POINT pt) const {
  for (size_t i = 0; i < links_.size(); ++i) {
    if (PtInRect(links_[i].rc, pt)) return static_cast<int>(i);
  }
  return -1;
}

void CTextUI::DoEvent(TEventUI& event) {
  switch (event.Type) {
    case UIEVENT_SETCURSOR:
      if (manager_ != nullptr && manager_->GetHost() != nullptr) {
        manager_->GetHost()->SetCursor(LinkAt(event.ptMouse) >= 0 ? UICURSOR_HAND : UICURSOR_ARROW);
      }
      return;
    case UIEVENT_BUTTONDOWN:
    // A fast second press arrives as a double click, so it arms the link as well. On a disabled
    // control -1 is stored, which no link index equals at release.
    case UIEVENT_DBLCLICK:
      pressed_link_ = IsEnabled() ? LinkAt(event.ptMouse) : -1;
      return;
    case UIEVENT_BUTTONUP: {
      int link = LinkAt(event.ptMouse);
      if (link >= 0 && link == pressed_link_ && manager_ != nullptr) {
        manager_->SendNotify(this, DUI_MSGTYPE_LINK, static_cast<WPARAM>(link));
      }
      pressed_link_ = -1;
      return;
    }
    default:
      CLabelUI::DoEvent(event);
  }
}

}  // namespace DuiLib
