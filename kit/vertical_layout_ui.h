#pragma once
// A container that lays its children out from top to bottom: a child with a fixed
// height gets it, the others share what is left equally within their
// minimum and maximum; padding keeps space around a child and "childpadding"
// between children. Hidden children take no space; float children sit at
// their "pos".

#include "kit/container_ui.h"

namespace DuiLib {

class CVerticalLayoutUI : public CContainerUI {
 public:
  std::string_view GetClass() const override { return "VerticalLayoutUI"; }
  void* GetInterface(std::string_view name) override {
    if (name == "VerticalLayout") return this;
    return CContainerUI::GetInterface(name);
  }
  void SetPos(RECT rc, bool needInvalidate = true) override {
    (void)needInvalidate;
    LayoutInLine(rc, true);
  }
};

}  // namespace DuiLib
