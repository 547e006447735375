#pragma once
// An option outside any group, read as checked or not.

#include "kit/option_ui.h"

namespace DuiLib {

class CCheckBoxUI : public COptionUI {
 public:
  std::string_view GetClass() const override { return "CheckBoxUI"; }
  void* GetInterface(std::string_view name) override {
    if (name == "CheckBox") return this;
    return COptionUI::GetInterface(name);
  }
  bool GetCheck() const { return IsSelected(); }
  void SetCheck(bool check, bool trigger_event = true) { Selected(check, trigger_event); }
};

}  // namespace DuiLib
