#pragma once
// ShadowWnd: the base of the program's skinned windows (the main window,
// and through FixedWindow every dialog and the message box). It gives its
// window a soft drop shadow (CShadowBorder), a second window that owns it:
// so the shadow stays beneath it and takes the taskbar's place.
//
// - The shadow is shown 100 ms after the window is made (timer 3), and
//   hidden and shown again 100 ms after a minimise, maximise or restore;
//   it follows every move and resize.
// - While the window exists, the owner given to CreateWithShadow takes no
//   input; it gets it back, and the focus, when the window is destroyed.
//
// The subclass names its window class and skin file; the skin lies in the
// archive "gray.zip" of the folder "UI\" beside the program.
//
// The object owns its CShadowBorder from construction to destruction.
// Window thread only.

#include <memory>
#include <string>
#include <string_view>

#include "app/shadow_border.h"
#include "kit/window_impl_base.h"

namespace app {

class ShadowWnd : public DuiLib::WindowImplBase {
 public:
  // The timer that shows the shadow once.
  static constexpr DuiLib::UINT_PTR kShowShadowTimer = 3;
  static constexpr DuiLib::UINT kShowShadowDelayMs = 100;

  ShadowWnd();
  ~ShadowWnd() override;

  // Makes the shadow window (hidden, centred), then the window itself,
  // owned by the shadow. A layout that cannot be built is the kit's to
  // report (the process ends), except for dialogs (FixedWindow).
  void CreateWithShadow(DuiLib::HWND owner, std::string_view text, DuiLib::DWORD style, DuiLib::DWORD ex_style);

  CShadowBorder& GetShadow() { return *shadow_; }

 protected:
  DuiLib::LRESULT HandleMessage(DuiLib::UINT msg, DuiLib::WPARAM wParam, DuiLib::LPARAM lParam) override;
  // Takes input from the owner given to CreateWithShadow. Every dialog
  // calls this first in its own initialisation.
  void InitWindow() override;
  DuiLib::UILIB_RESOURCETYPE GetResourceType() const override { return DuiLib::UILIB_ZIP; }
  std::string GetZIPFileName() const override { return "gray.zip"; }

  // Whether the shadow window exists as a window.
  bool ShadowExists() const { return shadow_->GetHWND() != 0 && CWindowWnd::FromHandle(shadow_->GetHWND()) != nullptr; }

 private:
  void PlaceShadow();
  void HideShadowForAWhile();
  void ShowShadow();
  void GiveOwnerBackItsInput();

  std::unique_ptr<CShadowBorder> shadow_;
  bool created_ = false;
};

}  // namespace app
