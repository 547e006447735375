#include "app/shadow_wnd.h"

namespace app {

using namespace DuiLib;

ShadowWnd::ShadowWnd() : shadow_(std::make_unique<CShadowBorder>()) {}

ShadowWnd::~ShadowWnd() {
  // No message may reach the shadow object once it is gone.
  if (ShadowExists()) shadow_->DestroyWindow();
}

void ShadowWnd::CreateWithShadow(HWND owner, std::string_view text, DWORD style, DWORD ex_style) {
  shadow_->Create(owner, "", CShadowBorder::kStyle, CShadowBorder::kExStyle);
  shadow_->CenterWindow();
  Create(shadow_->GetHWND(), text, style, ex_style);
  created_ = true;
  // A window that is never moved after this would otherwise keep a shadow
  // at the shadow's own first place.
  PlaceShadow();
}

LRESULT ShadowWnd::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE:
      SetTimer(kShowShadowTimer, kShowShadowDelayMs);
      PlaceShadow();
      break;
    case WM_MOVE:
    case WM_SIZE:
      PlaceShadow();
      break;
    case WM_DESTROY:
      GiveOwnerBackItsInput();
      break;
    case WM_SYSCOMMAND:
      if (wParam == SC_MINIMIZE || wParam == SC_MAXIMIZE || wParam == SC_MAXIMIZE_FROM_CAPTION ||
          wParam == SC_RESTORE) {
        HideShadowForAWhile();
      } else if (wParam == SC_CLOSE && ShadowExists()) {
        shadow_->ShowWindow(false);
      }
      break;
    case WM_TIMER:
      if (wParam == kShowShadowTimer) {
        ShowShadow();
        KillTimer(kShowShadowTimer);
        return 0;
      }
      break;
    default:
      break;
  }
  return WindowImplBase::HandleMessage(msg, wParam, lParam);
}

void ShadowWnd::InitWindow() {
  // The owner is disabled directly, not through a modal loop, so that it
  // stays disabled however this window is closed.
  if (!ShadowExists()) return;
  const HWND owner = shadow_->GetOwner();
  if (owner != 0) CWindowWnd::EnableWindow(owner, false);
}

void ShadowWnd::GiveOwnerBackItsInput() {
  if (!ShadowExists()) return;
  const HWND owner = shadow_->GetOwner();
  if (owner == 0) return;
  CWindowWnd::EnableWindow(owner, true);
  // As the system gives the focus back to the owner of a window that goes;
  // without a window manager nobody else would.
  CWindowWnd* window = CWindowWnd::FromHandle(owner);
  if (window != nullptr && window->IsWindowVisible() && !window->IsIconic() && CWindowWnd::IsWindowEnabled(owner)) {
    window->ShowWindow(true, true);
  }
}

void ShadowWnd::PlaceShadow() {
  if (!created_ || !ShadowExists() || GetHWND() == 0) return;
  const RECT rc = GetWindowRect();
  const int margin = CShadowBorder::kMargin;
  shadow_->MoveWindow(RECT{rc.left - margin, rc.top - margin, rc.right + margin, rc.bottom + margin});
  shadow_->PaintShadow();
}

void ShadowWnd::HideShadowForAWhile() {
  if (ShadowExists()) shadow_->ShowWindow(false);
  SetTimer(kShowShadowTimer, kShowShadowDelayMs);
}

void ShadowWnd::ShowShadow() {
  // A minimised window keeps its place here; its shadow waits for the restore.
  if (!ShadowExists() || IsIconic()) return;
  // Placed again: a late configure report of an earlier place may have
  // moved the hidden shadow meanwhile.
  PlaceShadow();
  shadow_->ShowWindow(true, false);
  shadow_->StackBeneath(*this);
}

}  // namespace app
