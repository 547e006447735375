#include "app/dialog_support.h"

#include "app/dui_message_box.h"
#include "app/ferrolux.h"
#include "platform/text.h"

namespace app {

using namespace DuiLib;

UINT RunFixedDialog(FixedWindow& dialog, HWND owner, std::string_view window_text) {
  dialog.CreateWithShadow(owner, window_text, WS_VISIBLE | WS_OVERLAPPEDWINDOW, WS_EX_TOOLWINDOW);
  if (dialog.GetHWND() == 0 || CWindowWnd::FromHandle(dialog.GetHWND()) == nullptr) {
    if (dialog.GetShadow().GetHWND() != 0) dialog.GetShadow().DestroyWindow();
    return IDCANCEL;
  }
  dialog.CenterWindow();
  return dialog.ShowModal();
}

int ReadEditNumber(const CControlUI* edit) {
  return edit == nullptr ? 0 : platform::ParseIntLikeAtoi(edit->GetText());
}

int ShowDialogMessage(FixedWindow& dialog, std::string_view text, unsigned flags) {
  return ShowDuiMessageBox(dialog.GetHWND(), text, kMessageCaption, flags);
}

void SetControlText(CControlUI* control, std::string_view text) {
  if (control != nullptr) control->SetText(text);
}

}  // namespace app
