#pragma once
// The custom request header dialog: when the header applies
// ("accountcombo": next page only, or every page), how it is sent
// ("accountcombo2") and its text ("Text_Header"). "ok" sets the main
// window's header; it takes effect at the next top-level navigation.
//
// Window thread only.

#include "app/fixed_window.h"
#include "capture/custom_header.h"
#include "kit/combo_ui.h"

namespace app {

class CFrameDefineHeader : public FixedWindow {
 public:
  // The text shown while no header has been given.
  static constexpr char kExampleText[] = "example1: example2";

  // `header` outlives the dialog.
  explicit CFrameDefineHeader(capture::CCustomHeader& header) : header_(header) {}

  void Notify(DuiLib::TNotifyUI& msg) override;

 protected:
  std::string_view GetWindowClassName() const override { return "UIMainFrame"; }
  std::string GetSkinFolder() override { return "UI\\"; }
  std::string GetSkinFile() override { return "DefineHeader.xml"; }
  void InitWindow() override;

 private:
  void OnOk();

  capture::CCustomHeader& header_;
  DuiLib::CComboUI* apply_ = nullptr;
  DuiLib::CComboUI* mode_ = nullptr;
  DuiLib::CControlUI* text_ = nullptr;
};

}  // namespace app
