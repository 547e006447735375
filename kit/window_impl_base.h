#pragma once
// The base of every skinned window: a CWindowWnd with a paint manager, its
// control tree built from a layout file of the skin, and the window's side
// of the paint manager (IWindowHost): painting, input, control timers,
// cursors, the combo drop-down, the caption that moves the window, the
// size box, and the buttons "closebtn", "minbtn", "maxbtn" and
// "restorebtn", and the clipboard keys of edits. Escape closes the window
// with WM_CLOSE (IDOK).
//
// A subclass names its window class and skin file, may add own control
// tags (CreateControl), sets up its controls in InitWindow and handles
// notifications in Notify or through a message map (CNotifyPump).
//
// Window thread only.

#include <string>
#include <string_view>

#include "kit/dialog_builder.h"
#include "kit/notify_pump.h"
#include "kit/paint_manager_ui.h"
#include "kit/window_wnd.h"

namespace DuiLib {

enum UILIB_RESOURCETYPE { UILIB_FILE = 1, UILIB_ZIP = 2 };

class WindowImplBase : public CWindowWnd,
                       public CNotifyPump,
                       public INotifyUI,
                       public IWindowHost,
                       public IDialogBuilderCallback {
 public:
  WindowImplBase();
  ~WindowImplBase() override;

  CPaintManagerUI& GetPaintManager() { return m_PaintManager; }
  // Runs a notification through the message map, then the kit's defaults.
  void Notify(TNotifyUI& msg) override;
  CControlUI* CreateControl(std::string_view class_name) override;

  // IWindowHost.
  void InvalidateRect(const RECT& rc) override { CWindowWnd::InvalidateRect(rc); }
  void StartTimer(UINT_PTR key, UINT elapse) override;
  void StopTimer(UINT_PTR key) override;
  void SetCursor(UiCursor cursor) override { SetCursorShape(cursor); }
  POINT ClientToScreen(POINT pt) override { return CWindowWnd::ClientToScreen(pt); }
  void OpenDropDown(CComboUI* combo) override;
  void OnUnhandledKey(int key) override;

  // Control timers travel as window timers with this bit set in their id.
  static constexpr UINT_PTR kControlTimerBit = UINT_PTR{1} << 30;

 protected:
  // The skin: a folder below the program's folder ("UI\"; empty keeps the
  // process's resources as they are), a file in it (or XML text), and
  // whether the folder holds a zip archive.
  virtual std::string GetSkinFolder() { return ""; }
  virtual std::string GetSkinFile() = 0;
  virtual UILIB_RESOURCETYPE GetResourceType() const { return UILIB_FILE; }
  virtual std::string GetZIPFileName() const { return ""; }
  // After the layout is built and attached.
  virtual void InitWindow() {}
  // A click nobody's message map took: the kit's caption buttons.
  virtual void OnClick(TNotifyUI& msg);
  // The layout could not be built: shows "加载资源文件失败" and ends the
  // process with exit code 1, as every skinned program does.
  virtual void OnLayoutLoadFailed(const std::string& reason);

  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  virtual LRESULT OnCreate(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  void OnPaint(cairo_t* cr, const RECT& rcPaint) override;
  // Whether a press at this client point moves the window.
  bool IsInCaption(POINT pt) const;

  CPaintManagerUI m_PaintManager;

 private:
  bool ForwardInput(UINT msg, WPARAM wParam, LPARAM lParam);
  bool StartSizing(POINT pt);
  // Ctrl+C, Ctrl+X and Ctrl+V on the focused edit, through the system clipboard.
  bool EditClipboardKey(int key);
  void UpdateTextCursor();
  void SyncZoomButtons();
};

}  // namespace DuiLib
