/*
 * Builds the message box from its layout, fills in texts, icon and buttons, and runs it modally.
 * The answer travels in the box's result field, not in the value the window closes with. The
 * service puts this box behind the platform's message box call, handing requests it cannot show to
 * a fallback.
 */
#include "app/dui_message_box.h"

#include <gtk/gtk.h>

namespace app {

using namespace DuiLib;

namespace {

// Set while a box is being made: a box the kit asks for then (its layout
// could not be built) cannot be this box again.
bool making_box = false;

}  // namespace

void DUIMessageBox::InitWindow() {
  ShadowWnd::InitWindow();
  CPaintManagerUI& manager = GetPaintManager();
  caption_ = manager.FindControl("Caption");
  close_button_ = manager.FindControl("CloseButton");
  icon_ = manager.FindControl("IconType");
  text_ = manager.FindControl("TextContent");
  ok_button_ = manager.FindControl("OK");
  cancel_button_ = manager.FindControl("Cancel");
}

void DUIMessageBox::Notify(TNotifyUI& msg) {
  if (msg.sType != DUI_MSGTYPE_CLICK) return;
  if (msg.pSender == close_button_) {
    // The result is left at its initial Cancel, so closing this way differs from OK although both
    // close with IDOK.
    Close(IDOK);
  } else if (msg.pSender == ok_button_) {
    result_ = platform::kMessageBoxResultOk;
    Close(IDOK);
  } else if (msg.pSender == cancel_button_) {
    result_ = platform::kMessageBoxResultCancel;
    Close(IDOK);
  }
}

std::string MessageBoxIconImage(unsigned flags) {
  // Masks out the button bits: 0x41 becomes 0x40 and picks the information image.
  switch (flags & 0xF0) {
    case platform::kMessageBoxIconError: return "close.png";
    case platform::kMessageBoxIconQuestion: return "question.png";
    case platform::kMessageBoxIconWarning: return "warning.png";
    case platform::kMessageBoxIconInformation: return "infomation.png";
    default: return "";
  }
}

void FillDuiMessageBox(DUIMessageBox& box, std::string_view text, std::string_view caption, unsigned flags) {
  if (box.GetText() != nullptr) box.GetText()->SetText(text);
  if (box.GetCaption() != nullptr) box.GetCaption()->SetText(caption);
  const std::string icon = MessageBoxIconImage(flags);
  if (!icon.empty() && box.GetIcon() != nullptr) box.GetIcon()->SetBkImage(icon);
  // Flags 0x40 hide Cancel, while 0x41 keeps it.
  if ((flags & 0x0F) == 0 && box.GetCancelButton() != nullptr) box.GetCancelButton()->SetVisible(false);
}

int ShowDuiMessageBox(HWND owner, std::string_view text, std::string_view caption, unsigned flags) {
  DUIMessageBox box;
  // Covers creation alone, so boxes asked for later, while this one is up, still use the program's
  // box.
  making_box = true;
  box.CreateWithShadow(owner, "", 0, 0);
  making_box = false;
  FillDuiMessageBox(box, text, caption, flags);
  box.CenterWindow();
  box.ShowModal();
  return box.GetResult();
}

DuiMessageBoxService::DuiMessageBoxService()
    : fallback_(nullptr), previous_(platform::InstallMessageBoxService(this)),
      window_thread_(std::this_thread::get_id()) {
  fallback_ = previous_ != nullptr ? previous_ : platform::DefaultMessageBoxService();
}

// Puts back the service found at construction, so nested services must be destroyed in reverse
// order.
DuiMessageBoxService::~DuiMessageBoxService() { platform::InstallMessageBoxService(previous_); }

int DuiMessageBoxService::Show(const platform::MessageBoxRequest& request) {
  // The thread is compared first, so GTK is not touched from any other thread.
  if (std::this_thread::get_id() != window_thread_ || making_box || !gtk_init_check(nullptr, nullptr)) {
    return fallback_->Show(request);
  }
  // An owner that is not a window of ours (any more) is no owner.
  const auto owner = static_cast<HWND>(request.owner_window);
  // Comparing the cast handle with the original catches a value that does not fit HWND, which then
  // counts as no owner.
  const HWND live_owner = owner == request.owner_window && CWindowWnd::FromHandle(owner) != nullptr ? owner : 0;
  return ShowDuiMessageBox(live_owner, request.text, request.caption, request.flags);
}

}  // namespace app
