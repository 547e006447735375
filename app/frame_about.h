#pragma once
// The About box: the program's name and two links ("kestrin_btn",
// "tavimo_btn") whose texts hold their target as "<a target>label</a>";
// a click opens the target with the desktop's handler.
//
// Window thread only.

#include <optional>
#include <string>
#include <string_view>

#include "app/fixed_window.h"

namespace app {

// The target of a link text: what lies between "<a " and the next ">",
// trimmed; nothing when either is missing.
std::optional<std::string> LinkTarget(std::string_view text);

class CFrameAbout : public FixedWindow {
 public:
  void Notify(DuiLib::TNotifyUI& msg) override;

 protected:
  std::string_view GetWindowClassName() const override { return "UIMainFrame"; }
  std::string GetSkinFolder() override { return "UI\\"; }
  std::string GetSkinFile() override { return "about.xml"; }
};

}  // namespace app
