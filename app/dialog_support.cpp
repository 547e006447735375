/*
 * Gives the dialogs one way to be created, centred and run, plus small control helpers that accept
 * null, so callers can pass on a failed lookup unchecked.
 */
#include "app/dialog_support.h"

#include "app/dui_message_box.h"
#include "app/ferrolux.h"
#include "platform/text.h"

namespace app {

using namespace DuiLib;

UINT RunFixedDialog(FixedWindow& dialog, HWND owner, std::string_view window_text) {
  dialog.CreateWithShadow(owner, window_text, WS_VISIBLE | WS_OVERLAPPEDWINDOW, WS_EX_TOOLWINDOW);
  // Creation can leave no handle, or a handle with no window object behind it; both count as
  // failure. The shadow is a window of its own and has to be destroyed separately.
  if (dialog.GetHWND() == 0 || CWindowWnd::FromHandle(dialog.GetHWND()) == nullptr) {
    if (dialog.GetShadow().GetHWND() != 0) dialog.GetShadow().DestroyWindow();
    return IDCANCEL;
  }
  dialog.CenterWindow();
  return dialog.ShowModal();
}

int ReadEditNumber(const CControlUI* edit) {
  // Reading stops at the first character that is no digit, so "120ms" gives 120.
  return edit == nullptr ? 0 : platform::ParseIntLikeAtoi(edit->GetText());
}

int ShowDialogMessage(FixedWindow& dialog, std::string_view text, unsigned flags) {
  return ShowDuiMessageBox(dialog.GetHWND(), text, kMessageCaption, flags);
}

void SetControlText(CControlUI* control, std::string_view text) {
  if (control != nullptr) control->SetText(text);
}

CCheckBoxUI* FindCheckBox(CPaintManagerUI& manager, std::string_view name) {
  CControlUI* control = manager.FindControl(name);
  return control == nullptr ? nullptr : static_cast<CCheckBoxUI*>(control->GetInterface("CheckBox"));
}

void Tick(CCheckBoxUI* box, bool ticked) {
  if (box != nullptr) box->SetCheck(ticked, false);
}

bool Ticked(const CCheckBoxUI* box) { return box != nullptr && box->GetCheck(); }

}  // namespace app
