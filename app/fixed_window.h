#pragma once
// FixedWindow: the base of every dialog and of the message box. A double
// click on the caption does not maximise it; closing it (a button, the
// close box, Escape: any WM_CLOSE) destroys its shadow window and with it
// the dialog, which ends the modal loop it runs in.
//
// Standard use: construct the dialog as a local, CreateWithShadow with the
// opening window as owner, CenterWindow, ShowModal; the object may go when
// ShowModal returns.
//
// Window thread only.

#include <string>
#include <string_view>

#include "app/shadow_wnd.h"

namespace app {

class FixedWindow : public ShadowWnd {
 public:
  // The own tags of dialog layouts: "ArrowButton" and "ArrowOption";
  // nothing for any other tag, so the kit builds its own control.
  DuiLib::CControlUI* CreateControl(std::string_view class_name) override;

 protected:
  DuiLib::LRESULT HandleMessage(DuiLib::UINT msg, DuiLib::WPARAM wParam, DuiLib::LPARAM lParam) override;
  void OnLayoutLoadFailed(const std::string& reason) override;
};

}  // namespace app
