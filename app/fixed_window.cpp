#include "app/fixed_window.h"

#include <memory>

#include "app/arrow_button_ui.h"
#include "app/arrow_option_ui.h"
#include "platform/message_box.h"

namespace app {

using namespace DuiLib;

CControlUI* FixedWindow::CreateControl(std::string_view class_name) {
  // The layout builder takes what it is given into the control tree.
  if (class_name == "ArrowButton") return std::make_unique<ArrowButtonUI>().release();
  if (class_name == "ArrowOption") return std::make_unique<ArrowOptionUI>().release();
  return nullptr;
}

void FixedWindow::OnLayoutLoadFailed(const std::string& reason) {
  (void)reason;
  platform::ShowMessageBox("加载资源文件失败", "Duilib", platform::kMessageBoxIconError, 0);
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
