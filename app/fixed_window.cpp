#include "app/fixed_window.h"

namespace app {

using namespace DuiLib;

CControlUI* FixedWindow::CreateControl(std::string_view class_name) {
  (void)class_name;
  return nullptr;
}

LRESULT FixedWindow::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_NCLBUTTONDBLCLK:
      if (wParam == HTCAPTION) return 0;
      break;
    case WM_CLOSE:
      // The dialog is owned by its shadow and goes first.
      if (ShadowExists()) {
        GetShadow().DestroyWindow();
      } else {
        DestroyWindow();  // never left open for want of a shadow
      }
      return 0;
    default:
      break;
  }
  return ShadowWnd::HandleMessage(msg, wParam, lParam);
}

}  // namespace app
