#pragma once
// The page-load timeout dialog: "time_show" holds the timeout in seconds;
// "ok" stores a value from 15 to 60, "reset" shows 60 without storing it.
//
// Window thread only.

#include "app/fixed_window.h"

namespace app {

class CFrameExplorerTimeOut : public FixedWindow {
 public:
  static constexpr int kMinSeconds = 15;
  static constexpr int kMaxSeconds = 60;

  void Notify(DuiLib::TNotifyUI& msg) override;

 protected:
  std::string_view GetWindowClassName() const override { return "UIMainFrame"; }
  std::string GetSkinFolder() override { return "UI\\"; }
  std::string GetSkinFile() override { return "ExplorerTimeOut.xml"; }
  void InitWindow() override;

 private:
  void OnOk();

  DuiLib::CControlUI* time_show_ = nullptr;
};

}  // namespace app
