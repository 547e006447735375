#pragma once
// A container that lays its children out from left to right: a child with a fixed
// width gets it, the others share what is left equally within their
// minimum and maximum; padding keeps space around a child and "childpadding"
// between children. Hidden children take no space; float children sit at
// their "pos".

#include "kit/container_ui.h"

namespace DuiLib {

class CHorizontalLayoutUI : public CContainerUI {
 public:
  std::string_view GetClass() const override { return "HorizontalLayoutUI"; }
  void* GetInterface(std::string_view name) override {
    if (name == "HorizontalLayout") return this;
    return CContainerUI::GetInterface(name);
  }
  void SetPos(RECT rc, bool needInvalidate = true) override {
    (void)needInvalidate;
    LayoutInLine(rc, false);
  }
};

}  // namespace DuiLib
