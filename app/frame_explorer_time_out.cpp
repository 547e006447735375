/*
 * Shows the stored timeout when the window is set up and lets clicks change, store or drop it.
 * Only "ok" reads the edit and writes the setting. A value out of range leaves both the setting
 * and the dialog as they are.
 */
#include "app/frame_explorer_time_out.h"

#include <string>

#include "app/dialog_support.h"
#include "capture/settings_store.h"

namespace app {

using namespace DuiLib;

void CFrameExplorerTimeOut::InitWindow() {
  FixedWindow::InitWindow();
  time_show_ = GetPaintManager().FindControl("time_show");
  SetControlText(time_show_, std::to_string(capture::GetSettingsStore().timeout));
}

void CFrameExplorerTimeOut::Notify(TNotifyUI& msg) {
  if (msg.sType != DUI_MSGTYPE_CLICK) return;
  const std::string& name = msg.pSender->GetName();
  if (name == "ok") {
    OnOk();
  } else if (name == "reset") {
    SetControlText(time_show_, std::to_string(kMaxSeconds));
  } else if (name == "cancle" || name == "CloseButton") {
    Close(1);
  }
}

void CFrameExplorerTimeOut::OnOk() {
  const int seconds = ReadEditNumber(time_show_);
  // Both ends are allowed: 15 and 60 pass, 14 and 61 bring the message.
  if (seconds < kMinSeconds || seconds > kMaxSeconds) {
    ShowDialogMessage(*this, "超时设置不能低于15秒且不能大于60。", 0x40);
    return;
  }
  capture::GetSettingsStore().SetLoadTimeout(seconds);
  Close(1);
}

}  // namespace app
