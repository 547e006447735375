#pragma once
// The program's own modal message box, and the service that sends every
// message box of the program through it while the program runs.
//
// ShowDuiMessageBox (owner, text, caption, flags) follows MessageBox's
// flags: the icon by the high four bits of the low byte (0x10 error,
// 0x20 question, 0x30 warning, 0x40 information; any other keeps the
// layout's image), and "Cancel" hidden when the low four bits are 0. It
// returns 1 when the user clicked "OK" and 2 in every other case (Cancel,
// the close button, Escape). The owner takes no input while the box is up.
//
// Window thread only; a box may be shown from any handler, also inside
// another dialog's modal loop.

#include <string>
#include <string_view>
#include <thread>

#include "app/fixed_window.h"
#include "platform/message_box.h"

namespace app {

class DUIMessageBox : public FixedWindow {
 public:
  int GetResult() const { return result_; }
  // The box's controls, once it is made (null before).
  DuiLib::CControlUI* GetCaption() const { return caption_; }
  DuiLib::CControlUI* GetIcon() const { return icon_; }
  DuiLib::CControlUI* GetText() const { return text_; }
  DuiLib::CControlUI* GetCancelButton() const { return cancel_button_; }

  void Notify(DuiLib::TNotifyUI& msg) override;

 protected:
  std::string_view GetWindowClassName() const override { return "DuiMessageBox"; }
  std::string GetSkinFolder() override { return "UI\\"; }
  std::string GetSkinFile() override { return "DUIMessageBox.xml"; }
  void InitWindow() override;

 private:
  DuiLib::CControlUI* caption_ = nullptr;
  DuiLib::CControlUI* close_button_ = nullptr;
  DuiLib::CControlUI* icon_ = nullptr;
  DuiLib::CControlUI* text_ = nullptr;
  DuiLib::CControlUI* ok_button_ = nullptr;
  DuiLib::CControlUI* cancel_button_ = nullptr;
  int result_ = platform::kMessageBoxResultCancel;
};

// The icon image for these flags, or empty when the layout's stays.
std::string MessageBoxIconImage(unsigned flags);

// Sets up a made box as the flags and texts say (texts, icon, Cancel).
void FillDuiMessageBox(DUIMessageBox& box, std::string_view text, std::string_view caption, unsigned flags);

int ShowDuiMessageBox(DuiLib::HWND owner, std::string_view text, std::string_view caption, unsigned flags);

// While it lives, every platform::ShowMessageBox of the process shows the
// program's box. A box asked for from another thread than the one that
// made the service, or while the box itself is being built (its layout
// failed), or without a display goes to the service this one replaced.
class DuiMessageBoxService : public platform::MessageBoxService {
 public:
  DuiMessageBoxService();
  ~DuiMessageBoxService() override;
  DuiMessageBoxService(const DuiMessageBoxService&) = delete;
  DuiMessageBoxService& operator=(const DuiMessageBoxService&) = delete;

  int Show(const platform::MessageBoxRequest& request) override;

 private:
  platform::MessageBoxService* fallback_;
  platform::MessageBoxService* previous_;
  std::thread::id window_thread_;
};

}  // namespace app
