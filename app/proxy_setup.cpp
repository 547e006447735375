/*
 * Asks for a user name and a password in a modal dialog and hands them over only after OK.
 * RunProxySetup drives it: InitWindow finds the edits, Notify copies their text into credentials_
 * and sets confirmed_, and TakeCredentials moves the result out. Passwords are overwritten with
 * zeros on the way out.
 */
#include "app/proxy_setup.h"

#include <utility>

#include "app/dialog_support.h"
#include "kit/edit_ui.h"

namespace app {

using namespace DuiLib;

void WipeSecret(std::string& secret) {
  // Writing through a volatile pointer keeps the compiler from dropping these stores as useless
  // before clear().
  volatile char* bytes = secret.data();
  for (size_t i = 0; i < secret.size(); ++i) bytes[i] = 0;
  secret.clear();
}

ProxySetup::~ProxySetup() {
  WipeSecret(credentials_.password);
}

void ProxySetup::InitWindow() {
  FixedWindow::InitWindow();
  CPaintManagerUI& manager = GetPaintManager();
  user_name_ = manager.FindControl("UserName");
  password_ = manager.FindControl("Password");
  // Masked whatever the layout says.
  if (auto* edit = password_ != nullptr ? static_cast<CEditUI*>(password_->GetInterface("Edit")) : nullptr) {
    edit->SetPasswordMode(true);
  }
}

void ProxySetup::Notify(TNotifyUI& msg) {
  if (msg.sType != DUI_MSGTYPE_CLICK) return;
  const std::string& name = msg.pSender->GetName();
  if (name == "OK") {
    confirmed_ = true;
    credentials_.user_name = user_name_ != nullptr ? user_name_->GetText() : std::string();
    credentials_.password = password_ != nullptr ? password_->GetText() : std::string();
    Close(1);
  } else if (name == "Cancel" || name == "CloseButton") {
    // Closes with the same value as OK, so only confirmed_ tells the two apart.
    Close(1);
  }
}

LRESULT ProxySetup::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  // The edit's copy of the password goes with the window.
  if (msg == WM_DESTROY && password_ != nullptr) {
    // Same length: the edit's own buffer is overwritten in place.
    password_->SetText(std::string(password_->GetText().size(), '\0'));
    password_->SetText("");
  }
  return FixedWindow::HandleMessage(msg, wParam, lParam);
}

ProxyCredentials ProxySetup::TakeCredentials() {
  ProxyCredentials taken = std::move(credentials_);
  credentials_ = ProxyCredentials();
  return taken;
}

bool RunProxySetup(HWND owner, ProxyCredentials* out) {
  ProxySetup dialog;
  RunFixedDialog(dialog, owner);
  if (!dialog.IsConfirmed()) return false;
  if (out != nullptr) {
    // Assignment alone need not overwrite the caller's old password, so its bytes are zeroed
    // first.
    WipeSecret(out->password);
    *out = dialog.TakeCredentials();
  }
  return true;
}

}  // namespace app
