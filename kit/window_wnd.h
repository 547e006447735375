#pragma once
// One kit window: a GTK3 window whose whole surface the program paints,
// driven by numbered messages in the Win32 manner. Input from GTK arrives
// as WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_KEYDOWN, WM_CHAR (text from GTK's
// input method), ... through HandleMessage, as do the window's own
// messages (WM_CREATE, WM_SIZE, WM_CLOSE, WM_SYSCOMMAND, WM_TIMER) and
// those posted or sent to its handle (platform/window_messages.h).
//
// Ownership: the object belongs to whoever made it. When its window is
// gone, OnFinalMessage runs, after the outermost HandleMessage of that
// window has returned, so a handler may destroy its own window (and a
// subclass may delete itself in OnFinalMessage).
//
// Window thread only (the thread that runs the GLib main loop).

#include <gtk/gtk.h>

#include <string>
#include <string_view>

#include "kit/ui_types.h"
#include "platform/window_messages.h"

namespace DuiLib {

using HWND = platform::WindowHandle;

// Window styles the kit understands.
enum : DWORD {
  WS_OVERLAPPED = 0x00000000,
  WS_POPUP = 0x80000000,
  WS_CHILD = 0x40000000,
  WS_MINIMIZE = 0x20000000,
  WS_VISIBLE = 0x10000000,
  WS_DISABLED = 0x08000000,
  WS_CLIPSIBLINGS = 0x04000000,
  WS_CLIPCHILDREN = 0x02000000,
  WS_MAXIMIZE = 0x01000000,
  WS_CAPTION = 0x00C00000,
  WS_BORDER = 0x00800000,
  WS_DLGFRAME = 0x00400000,
  WS_SYSMENU = 0x00080000,
  WS_THICKFRAME = 0x00040000,
  WS_MINIMIZEBOX = 0x00020000,
  WS_MAXIMIZEBOX = 0x00010000,
  WS_OVERLAPPEDWINDOW = 0x00CF0000,
};
enum : DWORD {
  WS_EX_TOPMOST = 0x00000008,
  WS_EX_TRANSPARENT = 0x00000020,  // clicks pass through
  WS_EX_TOOLWINDOW = 0x00000080,   // no taskbar entry
  WS_EX_LAYERED = 0x00080000,      // per-pixel alpha when a compositor runs
};

// Messages.
inline constexpr UINT WM_CREATE = 0x0001;
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_MOVE = 0x0003;
inline constexpr UINT WM_SIZE = 0x0005;
inline constexpr UINT WM_SETFOCUS = 0x0007;
inline constexpr UINT WM_KILLFOCUS = 0x0008;  // wParam: the window that gets it, or 0
inline constexpr UINT WM_ENABLE = 0x000A;
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_NOTIFY = 0x004E;
inline constexpr UINT WM_COPYDATA = platform::WM_COPYDATA;
inline constexpr UINT WM_CONTEXTMENU = 0x007B;
inline constexpr UINT WM_NCDESTROY = 0x0082;
inline constexpr UINT WM_NCLBUTTONDBLCLK = 0x00A3;
inline constexpr UINT WM_KEYDOWN = 0x0100;
inline constexpr UINT WM_KEYUP = 0x0101;
inline constexpr UINT WM_CHAR = 0x0102;  // wParam: a Unicode code point
inline constexpr UINT WM_SYSKEYDOWN = 0x0104;
inline constexpr UINT WM_SYSCOMMAND = 0x0112;
inline constexpr UINT WM_TIMER = platform::WM_TIMER;
inline constexpr UINT WM_MOUSEMOVE = 0x0200;
inline constexpr UINT WM_LBUTTONDOWN = 0x0201;
inline constexpr UINT WM_LBUTTONUP = 0x0202;
inline constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
inline constexpr UINT WM_RBUTTONDOWN = 0x0204;
inline constexpr UINT WM_RBUTTONUP = 0x0205;
inline constexpr UINT WM_MOUSEWHEEL = 0x020A;  // HIWORD(wParam): signed delta, 120 a notch
inline constexpr UINT WM_MOUSELEAVE = 0x02A3;
inline constexpr UINT WM_USER = 0x0400;

// System commands (wParam of WM_SYSCOMMAND) and the caption hit code.
inline constexpr WPARAM SC_MINIMIZE = 0xF020;
inline constexpr WPARAM SC_MAXIMIZE = 0xF030;
inline constexpr WPARAM SC_MAXIMIZE_FROM_CAPTION = 0xF032;
inline constexpr WPARAM SC_CLOSE = 0xF060;
inline constexpr WPARAM SC_RESTORE = 0xF120;
inline constexpr WPARAM HTCAPTION = 2;

inline constexpr UINT IDOK = 1;
inline constexpr UINT IDCANCEL = 2;
inline constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000);

// Mouse messages (the wheel too) carry client coordinates in lParam and the
// MK_* bits in wParam; key messages carry the virtual key in wParam and the
// MK_* bits in lParam.
inline LPARAM MakePointParam(POINT pt) {
  return static_cast<LPARAM>((static_cast<uint32_t>(pt.y & 0xFFFF) << 16) | static_cast<uint32_t>(pt.x & 0xFFFF));
}
inline POINT PointFromParam(LPARAM lParam) {
  return POINT{static_cast<int16_t>(lParam & 0xFFFF), static_cast<int16_t>((lParam >> 16) & 0xFFFF)};
}

class CWindowWnd : public platform::MessageTarget {
 public:
  CWindowWnd();
  ~CWindowWnd() override;
  CWindowWnd(const CWindowWnd&) = delete;
  CWindowWnd& operator=(const CWindowWnd&) = delete;

  // The kit window behind a handle of this process, or null.
  static CWindowWnd* FromHandle(HWND hwnd);

  HWND GetHWND() const { return hwnd_; }
  operator HWND() const { return hwnd_; }
  GtkWidget* GetGtkWindow() const { return window_; }
  // The container native child widgets are placed in, over the painted surface.
  GtkWidget* GetChildArea() const { return child_area_; }

  // Creates the window, sends WM_CREATE and shows it when the style has
  // WS_VISIBLE. A WS_POPUP without WS_CAPTION is placed by the program
  // (menus, drop-downs); other windows are top-level windows the window
  // directory can find by class name and title. Returns 0 on failure.
  HWND Create(HWND owner, std::string_view name, DWORD style, DWORD ex_style, int x = CW_USEDEFAULT,
              int y = CW_USEDEFAULT, int cx = CW_USEDEFAULT, int cy = CW_USEDEFAULT);
  HWND Create(HWND owner, std::string_view name, DWORD style, DWORD ex_style, const RECT& rc);
  // Destroys the window now: WM_DESTROY, WM_NCDESTROY, then OnFinalMessage
  // (once the outermost handling returns).
  void DestroyWindow();

  void ShowWindow(bool show = true, bool take_focus = true);
  bool IsWindowVisible() const;
  // Runs a nested main loop until the window is gone, with the owner
  // disabled meanwhile; returns the wParam of the last WM_CLOSE.
  UINT ShowModal();
  // Posts WM_CLOSE with the value a modal loop returns.
  void Close(UINT ret = IDOK);
  // Over the owner, or over the work area when there is none.
  void CenterWindow();

  LRESULT SendMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
  bool PostMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);

  // Screen rectangle of the window, and moving it there.
  RECT GetWindowRect() const { return rect_; }
  void MoveWindow(const RECT& rc);
  void ResizeClient(int cx, int cy);
  POINT ClientToScreen(POINT pt) const { return POINT{pt.x + rect_.left, pt.y + rect_.top}; }
  bool IsZoomed() const { return zoomed_; }
  bool IsIconic() const { return iconic_; }
  void SetWindowText(std::string_view text);
  const std::string& GetWindowText() const { return title_; }
  HWND GetOwner() const { return owner_; }
  DWORD GetStyle() const { return style_; }
  DWORD GetExStyle() const { return ex_style_; }

  // A disabled window gets no mouse or key messages.
  static bool EnableWindow(HWND hwnd, bool enable);
  static bool IsWindowEnabled(HWND hwnd);

  // Sets a window timer (WM_TIMER, wParam = id); same id replaces.
  bool SetTimer(UINT_PTR id, UINT elapse_ms);
  bool KillTimer(UINT_PTR id);

  // Takes pointer and keyboard for a popup (menus, drop-downs): presses
  // outside every window of the process reach this window.
  bool GrabInput();
  void ReleaseInputGrab();
  // Whether the window is a layered window drawn with per-pixel alpha
  // (a compositor runs); otherwise it is an ordinary opaque window.
  bool HasAlphaVisual() const { return alpha_visual_; }
  // The character position of on-screen text entry (the input method's
  // candidate window follows it).
  void SetTextCursorRect(const RECT& rc);

  // platform::MessageTarget: messages to the handle.
  intptr_t OnWindowMessage(uint32_t message, uintptr_t wparam, intptr_t lparam) override;
  void RestoreAndBringToFront() override;

 protected:
  virtual std::string_view GetWindowClassName() const = 0;
  virtual LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam);
  // What an unhandled message does: WM_CLOSE destroys the window,
  // WM_SYSCOMMAND minimises, maximises, restores or closes, a caption
  // double click toggles the maximised state.
  LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam);
  // The window's content; the default clears to white.
  virtual void OnPaint(cairo_t* cr, const RECT& rcPaint);
  virtual void OnFinalMessage(HWND hwnd);
  void InvalidateRect(const RECT& rc);
  void SetCursorShape(UiCursor cursor);
  // The pointer position in client coordinates.
  POINT GetCursorPos() const { return last_pointer_; }
  // Starts moving or sizing the window with the pointer (button 1 down).
  void BeginMoveDrag(POINT client_pt);
  void BeginResizeDrag(POINT client_pt, GdkWindowEdge edge);

 private:
  struct Signals;
  friend struct Signals;
  LRESULT Dispatch(UINT msg, WPARAM wParam, LPARAM lParam);
  void BuildWidgets();
  void TearDownWidgets();
  void ApplyRect(const RECT& rc);
  void RunSystemCommand(WPARAM command);

  HWND hwnd_ = 0;
  HWND owner_ = 0;
  GtkWidget* window_ = nullptr;
  GtkWidget* canvas_ = nullptr;
  GtkWidget* child_area_ = nullptr;
  GtkIMContext* im_ = nullptr;
  GMainLoop* modal_loop_ = nullptr;
  UINT* modal_result_ = nullptr;
  UINT last_close_ = IDOK;
  std::string title_;
  DWORD style_ = 0;
  DWORD ex_style_ = 0;
  RECT rect_;
  RECT restore_rect_;
  POINT last_pointer_;
  POINT last_press_root_;
  guint32 last_press_time_ = 0;
  UiCursor cursor_ = UICURSOR_ARROW;
  bool enabled_ = true;
  bool zoomed_ = false;
  bool iconic_ = false;
  bool alpha_visual_ = false;
  bool grabbed_ = false;
  bool in_preedit_ = false;
  bool destroying_ = false;
  bool final_pending_ = false;
  int depth_ = 0;
};

// The work area of the primary monitor, in screen coordinates.
RECT GetWorkArea();

}  // namespace DuiLib
