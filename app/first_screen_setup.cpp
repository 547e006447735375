/*
 * Shows the stored height when the window is set up, then acts on clicks by the sender's name. The
 * edit is read and checked only on "ok". A height below the minimum brings a message and keeps the
 * dialog open.
 */
#include "app/first_screen_setup.h"

#include <string>

#include "app/dialog_support.h"
#include "capture/settings_store.h"
#include "kit/edit_ui.h"

namespace app {

using namespace DuiLib;

void FirstScreenSetup::InitWindow() {
  FixedWindow::InitWindow();
  height_ = GetPaintManager().FindControl("firstheight");
  SetControlText(height_, std::to_string(capture::GetSettingsStore().firstheight));
}

void FirstScreenSetup::Notify(TNotifyUI& msg) {
  if (msg.sType != DUI_MSGTYPE_CLICK) return;
  const std::string& name = msg.pSender->GetName();
  if (name == "ok") {
    OnOk();
  } else if (name == "reset") {
    SetControlText(height_, std::to_string(kDefaultHeight));
    // Stored while the dialog stays open, so a later cancel does not bring the old height back.
    capture::GetSettingsStore().SetFirstHeight(kDefaultHeight);
  } else if (name == "cancle" || name == "CloseButton") {
    Close(1);
  }
}

void FirstScreenSetup::OnOk() {
  const int height = ReadEditNumber(height_);
  if (height >= kMinHeight) {
    capture::GetSettingsStore().SetFirstHeight(height);
    Close(1);
    return;
  }
  ShowDialogMessage(*this, "首屏高度设置不能小于300。", 0x40);
  if (auto* edit = static_cast<CEditUI*>(height_ != nullptr ? height_->GetInterface("Edit") : nullptr)) {
    edit->SetFocus();
    edit->SetSelAll();
  }
}

}  // namespace app
