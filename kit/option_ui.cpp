/*
 * Implements a button with a lasting selected state: alone it toggles, and in a named group
 * selecting one option clears the rest. The paint manager keeps the member list of each group; an
 * option joins once it has both a manager and a group name, and leaves when its group changes or
 * it is destroyed. Clicks, the "selected" attribute and a change of group all end in Selected,
 * which updates the state, clears the other members and then notifies. Painting and text colour
 * only read that state.
 */
#include "kit/option_ui.h"

#include "kit/paint_manager_ui.h"
#include "kit/render_engine.h"

namespace DuiLib {

// The manager's list holds plain pointers, so an option that did not leave would stay there as a
// dangling one.
COptionUI::~COptionUI() {
  if (!group_.empty() && manager_ != nullptr) manager_->RemoveOptionGroup(group_, this);
}

void* COptionUI::GetInterface(std::string_view name) {
  if (name == "Option") return this;
  return CButtonUI::GetInterface(name);
}

void COptionUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
  CButtonUI::SetManager(manager, parent, init);
  // A group name set before there was a manager was only stored, so the option joins its group
  // here.
  if (!group_.empty() && manager_ != nullptr) manager_->AddOptionGroup(group_, this);
}

void COptionUI::SetGroup(std::string_view group) {
  if (group_ == group) return;
  if (!group_.empty() && manager_ != nullptr) manager_->RemoveOptionGroup(group_, this);
  group_ = group;
  if (!group_.empty() && manager_ != nullptr) manager_->AddOptionGroup(group_, this);
  // Applies the current state to the new group: a selected option clears the members already
  // there, an unselected one returns at once. No event is sent.
  Selected(selected_, false);
}

void COptionUI::Selected(bool selected, bool trigger_event) {
  // Repeating the current state does nothing, except that selecting in a group goes on, so that
  // the other members are cleared even when this option was already selected.
  if (selected_ == selected && !(selected && !group_.empty())) return;
  const bool changed = selected_ != selected;
  selected_ = selected;
  if (selected_) {
    button_state_ |= UISTATE_SELECTED;
  } else {
    button_state_ &= ~UISTATE_SELECTED;
  }
  if (manager_ != nullptr) {
    if (!group_.empty()) {
      if (selected_) {
        if (const auto* members = manager_->GetOptionGroup(group_)) {
          // Works on a copy, since the calls below are virtual and the group's list might change
          // under the loop.
          auto copy = *members;
          for (COptionUI* other : copy) {
            if (other != this) other->Selected(false, trigger_event);
          }
        }
        // Sent after the others are cleared, so a handler finds one selection. With A selected and
        // B clicked, A is cleared silently and B sends the only event.
        if (changed && trigger_event) manager_->SendNotify(this, DUI_MSGTYPE_SELECTCHANGED);
      }
    } else if (changed && trigger_event) {
      manager_->SendNotify(this, DUI_MSGTYPE_SELECTCHANGED);
    }
  }
  Invalidate();
}

bool COptionUI::Activate() {
  if (!CButtonUI::Activate()) return false;
  if (!group_.empty()) {
    // Clicking the selected option of a group leaves it selected; only an option without a group
    // can be clicked off.
    Selected(true);
  } else {
    Selected(!selected_);
  }
  return true;
}

void COptionUI::SetSelectedImage(std::string_view image) {
  selected_image_ = image;
  Invalidate();
}

DWORD COptionUI::StateTextColor() const {
  // Zero means that no colour was set, so the button's own choice applies.
  if (selected_ && selected_text_color_ != 0) return selected_text_color_;
  return CButtonUI::StateTextColor();
}

void COptionUI::PaintStatusImage(cairo_t* cr) {
  // A disabled option keeps showing that it is selected (a ticked box stays
  // ticked while greyed), unless its skin gives it a disabled look.
  if (selected_ && (IsEnabled() || GetDisabledImage().empty())) {
    if (selected_bk_color_ != 0) CRenderEngine::DrawColor(cr, rc_item_, selected_bk_color_);
    const std::string* image = &selected_image_;
    // Pushed wins over hot, and a state without an image of its own falls back to the plain
    // selected image.
    if ((button_state_ & UISTATE_PUSHED) != 0 && !selected_pushed_image_.empty()) {
      image = &selected_pushed_image_;
    } else if ((button_state_ & UISTATE_HOT) != 0 && !selected_hot_image_.empty()) {
      image = &selected_hot_image_;
    }
    // The fore image is drawn only over a selected image that was drawn; otherwise the normal
    // button look is painted, on top of the selected background colour if there is one.
    if (!image->empty() && DrawImage(cr, *image)) {
      if (!selected_fore_image_.empty()) DrawImage(cr, selected_fore_image_);
      return;
    }
  }
  CButtonUI::PaintStatusImage(cr);
}

void COptionUI::SetAttribute(std::string_view name, std::string_view value) {
  if (name == "group") {
    SetGroup(value);
  } else if (name == "selected") {
    // The skin sets a starting state, so no "selectchanged" is sent for it.
    Selected(ParseBool(value), false);
  } else if (name == "selectedimage") {
    SetSelectedImage(value);
  } else if (name == "selectedhotimage") {
    selected_hot_image_ = value;
  } else if (name == "selectedpushedimage") {
    selected_pushed_image_ = value;
  } else if (name == "selectedforeimage") {
    selected_fore_image_ = value;
  } else if (name == "selectedtextcolor") {
    SetSelectedTextColor(ParseColor(value));
  } else if (name == "selectedbkcolor") {
    selected_bk_color_ = ParseColor(value);
  } else {
    CButtonUI::SetAttribute(name, value);
  }
}

}  // namespace DuiLib
