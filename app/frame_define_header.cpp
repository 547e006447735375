/*
 * Fills the dialog from the header object it was given and writes back to it only on "ok". The
 * combo boxes count entries from 0 and the header from 1, so two helpers convert each way. Closing
 * by any other button leaves the header as it was.
 */
#include "app/frame_define_header.h"

#include <string>

#include "app/dialog_support.h"
#include "platform/text.h"

namespace app {

using namespace DuiLib;

namespace {

CComboUI* FindCombo(CPaintManagerUI& manager, std::string_view name) {
  CControlUI* control = manager.FindControl(name);
  return control == nullptr ? nullptr : static_cast<CComboUI*>(control->GetInterface("Combo"));
}

// The entry for a stored index counted from 1; the first entry for 0 or less.
void SelectFromOne(CComboUI* combo, int value) {
  if (combo != nullptr) combo->SelectItem(value > 0 ? value - 1 : 0);
}

// Entry 0 gives 1 and entry 2 gives 3; no selection (-1) or no combo box gives 0.
int SelectedFromOne(const CComboUI* combo) {
  const int selected = combo != nullptr ? combo->GetCurSel() : -1;
  return selected < 0 ? 0 : selected + 1;
}

}  // namespace

void CFrameDefineHeader::InitWindow() {
  FixedWindow::InitWindow();
  CPaintManagerUI& manager = GetPaintManager();
  apply_ = FindCombo(manager, "accountcombo");
  mode_ = FindCombo(manager, "accountcombo2");
  text_ = manager.FindControl("Text_Header");
  SelectFromOne(apply_, header_.GetApplyIndex());
  SelectFromOne(mode_, header_.GetModifyMode());
  std::string text;
  header_.GetHeaderText(&text);
  SetControlText(text_, text.empty() ? kExampleText : text);
}

void CFrameDefineHeader::Notify(TNotifyUI& msg) {
  if (msg.sType != DUI_MSGTYPE_CLICK) return;
  const std::string& name = msg.pSender->GetName();
  if (name == "ok") {
    OnOk();
  } else if (name == "reset") {
    // Empties the edit only; the header keeps its text until "ok".
    SetControlText(text_, "");
  } else if (name == "cancel" || name == "CloseButton") {
    Close(0);
  }
}

void CFrameDefineHeader::OnOk() {
  header_.SetApplyIndex(SelectedFromOne(apply_));
  const int mode = SelectedFromOne(mode_);
  // The mode is never stored as 0: without a selection it becomes 1, while the apply index above
  // may go in as 0.
  header_.SetModifyMode(mode == 0 ? 1 : mode);
  header_.SetHeaderText(platform::Utf8ToWide(text_ != nullptr ? text_->GetText() : std::string()));
  Close(0);
}

}  // namespace app
