#pragma once
// A label for longer markup text with links: it wraps by default, shows the
// hand cursor over a link and sends "link" (wParam the link's index) when a
// link is clicked.

#include <vector>

#include "kit/label_ui.h"

namespace DuiLib {

class CTextUI : public CLabelUI {
 public:
  CTextUI();

  std::string_view GetClass() const override { return "TextUI"; }
  void* GetInterface(std::string_view name) override;

  int GetLinkCount() const { return static_cast<int>(links_.size()); }
  // The target of a link as last painted; empty for a bad index.
  std::string GetLinkContent(int index) const;

  void PaintText(cairo_t* cr) override;
  void DoEvent(TEventUI& event) override;

 private:
  int LinkAt(POINT pt) const;
  std::vector<HtmlLink> links_;
  int pressed_link_ = -1;
};

}  // namespace DuiLib
