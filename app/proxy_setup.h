#pragma once
// The proxy credentials dialog: a user name and a password (shown masked).
// Nothing of it is written to a file, traced or logged; the typed password
// is wiped from the edit and from the dialog when the dialog goes.
//
// Window thread only.

#include <string>

#include "app/fixed_window.h"

namespace app {

struct ProxyCredentials {
  std::string user_name;
  std::string password;
};

// Wipes a secret's bytes before its memory is let go.
void WipeSecret(std::string& secret);

class ProxySetup : public FixedWindow {
 public:
  ~ProxySetup() override;

  void Notify(DuiLib::TNotifyUI& msg) override;

  bool IsConfirmed() const { return confirmed_; }
  // Moves the confirmed credentials out; empty unless confirmed.
  ProxyCredentials TakeCredentials();

 protected:
  std::string_view GetWindowClassName() const override { return "SetupProxy"; }
  std::string GetSkinFolder() override { return "UI\\"; }
  std::string GetSkinFile() override { return "SetupProxy.xml"; }
  void InitWindow() override;
  DuiLib::LRESULT HandleMessage(DuiLib::UINT msg, DuiLib::WPARAM wParam, DuiLib::LPARAM lParam) override;

 private:
  DuiLib::CControlUI* user_name_ = nullptr;
  DuiLib::CControlUI* password_ = nullptr;
  bool confirmed_ = false;
  ProxyCredentials credentials_;
};

// Runs the dialog over `owner`; true, with the typed credentials in *out,
// when the user confirmed it. *out is untouched otherwise.
bool RunProxySetup(DuiLib::HWND owner, ProxyCredentials* out);

}  // namespace app
