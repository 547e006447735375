#pragma once
// The data-folder dialog: "defPath" holds the folder under which result
// files are saved. "explorer" picks a folder into the edit, "open_location"
// opens the stored folder, "ok" stores the edit's folder. An empty folder
// and one the store cannot hold (260 bytes or more) are refused with a box
// and nothing is stored.
//
// Window thread only.

#include "app/fixed_window.h"

namespace app {

class CFrameSetPath : public FixedWindow {
 public:
  void Notify(DuiLib::TNotifyUI& msg) override;

 protected:
  std::string_view GetWindowClassName() const override { return "UIMainFrame"; }
  std::string GetSkinFolder() override { return "UI\\"; }
  std::string GetSkinFile() override { return "SetLocation.xml"; }
  void InitWindow() override;

 private:
  void PickFolder();
  void OnOk();

  DuiLib::CControlUI* path_ = nullptr;
};

}  // namespace app
