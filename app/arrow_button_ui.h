#pragma once
// ArrowButtonUI ("ArrowButton"): a kit button that keeps the arrow cursor
// instead of the hand, so the skin's flat buttons feel like the rest of
// the window. Everything else is the kit's button.
//
// Lives in its window's control tree, which owns it. Window thread only.

#include "kit/button_ui.h"

namespace app {

// Answers the kit's set-cursor event with the arrow cursor; true when the
// event was that one (and is then handled), false for every other event.
bool AnswerSetCursorWithArrow(DuiLib::CControlUI& control, const DuiLib::TEventUI& event);

class ArrowButtonUI : public DuiLib::CButtonUI {
 public:
  std::string_view GetClass() const override { return "ArrowButtonUI"; }
  void* GetInterface(std::string_view name) override;
  void DoEvent(DuiLib::TEventUI& event) override;
};

}  // namespace app
