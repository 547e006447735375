/*
 * Four browser flags from the settings store fill check boxes when the window opens, and "ok"
 * writes all four back before closing. Cancelling or the close box leaves the store untouched.
 */
#include "app/frame_forbidden_pop_win.h"

#include "app/dialog_support.h"
#include "capture/settings_store.h"

namespace app {

using namespace DuiLib;

void CFrameForbiddenPopWin::InitWindow() {
  FixedWindow::InitWindow();
  CPaintManagerUI& manager = GetPaintManager();
  popup_ = FindCheckBox(manager, "popwindow");
  scripts_ = FindCheckBox(manager, "jsenabled");
  activex_ = FindCheckBox(manager, "activexwindow");
  cache_ = FindCheckBox(manager, "diablecache");
  const capture::SettingsStore& store = capture::GetSettingsStore();
  // These three flags hold permissions, so a stored 0 shows as a tick; the cache flag already
  // names the restriction and is not inverted. OnOk must mirror this: a tick here stores 0 and
  // reads back as a tick.
  Tick(popup_, store.popupwindow == 0);
  Tick(scripts_, store.jsenabled == 0);
  Tick(activex_, store.activex == 0);
  Tick(cache_, store.disablecache != 0);
}

void CFrameForbiddenPopWin::Notify(TNotifyUI& msg) {
  if (msg.sType != DUI_MSGTYPE_CLICK) return;
  const std::string& name = msg.pSender->GetName();
  if (name == "ok") {
    OnOk();
  } else if (name == "cancel" || name == "CloseButton") {
    Close(1);
  }
}

void CFrameForbiddenPopWin::OnOk() {
  capture::SettingsStore& store = capture::GetSettingsStore();
  store.SetPopupWindow(Ticked(popup_) ? 0 : 1);
  store.SetJsEnabled(Ticked(scripts_) ? 0 : 1);
  store.SetActiveX(Ticked(activex_) ? 0 : 1);
  store.SetDisableCache(Ticked(cache_) ? 1 : 0);
  Close(1);
}

}  // namespace app
