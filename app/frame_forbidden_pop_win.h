#pragma once
// The browser-restriction dialog: four boxes, each ticked where the page
// is forbidden something (new windows, scripts, ActiveX) or the cache is
// disabled; "ok" stores all four flags.
//
// Window thread only.

#include "app/fixed_window.h"
#include "kit/check_box_ui.h"

namespace app {

class CFrameForbiddenPopWin : public FixedWindow {
 public:
  void Notify(DuiLib::TNotifyUI& msg) override;

 protected:
  std::string_view GetWindowClassName() const override { return "UIMainFrame"; }
  std::string GetSkinFolder() override { return "UI\\"; }
  std::string GetSkinFile() override { return "ForbiddenPopWin.xml"; }
  void InitWindow() override;

 private:
  void OnOk();

  DuiLib::CCheckBoxUI* popup_ = nullptr;
  DuiLib::CCheckBoxUI* scripts_ = nullptr;
  DuiLib::CCheckBoxUI* activex_ = nullptr;
  DuiLib::CCheckBoxUI* cache_ = nullptr;
};

}  // namespace app
