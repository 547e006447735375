#pragma once
// The first-screen height dialog: "firstheight" holds the height in
// pixels; "ok" stores a height of 300 or more, "reset" stores 600 at once.
//
// Window thread only.

#include "app/fixed_window.h"

namespace app {

class FirstScreenSetup : public FixedWindow {
 public:
  static constexpr int kMinHeight = 300;
  static constexpr int kDefaultHeight = 600;

  void Notify(DuiLib::TNotifyUI& msg) override;

 protected:
  std::string_view GetWindowClassName() const override { return "UIMainFrame"; }
  std::string GetSkinFolder() override { return "UI\\"; }
  std::string GetSkinFile() override { return "FirstScreenSetup.xml"; }
  void InitWindow() override;

 private:
  void OnOk();

  DuiLib::CControlUI* height_ = nullptr;
};

}  // namespace app
