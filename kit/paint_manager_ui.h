#pragma once
// The paint manager of one window: it owns the window's control tree, lays
// it out, paints it into any cairo context, turns plain input records into
// control events (hot, pushed, focus and capture tracking), sends
// notifications to the window's receivers, runs control timers and holds
// the window's fonts, default attribute lists and image cache.
//
// It needs no display: a window hands it input through HandleInput and
// OnTimer and paints through Paint; tests do the same with synthetic
// records and an offscreen surface. What only a real window can do
// (repainting, timers of the main loop, cursors, screen coordinates) goes
// through IWindowHost, which may be absent.
//
// Window thread only. Controls removed while an event or notification is
// being handled are deleted when the outermost handling returns.

#include <cairo.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kit/notify_pump.h"
#include "kit/ui_types.h"

typedef struct _PangoFontDescription PangoFontDescription;

namespace DuiLib {

class CControlUI;
class CComboUI;
class COptionUI;
class IDialogBuilderCallback;
class TextRenderer;
class SkinResources;

// What a real window provides to its paint manager.
class IWindowHost {
 public:
  virtual ~IWindowHost() = default;
  // The area needs painting again.
  virtual void InvalidateRect(const RECT& rc) { (void)rc; }
  // Call CPaintManagerUI::OnTimer(key) every `elapse` ms until StopTimer(key).
  virtual void StartTimer(UINT_PTR key, UINT elapse) { (void)key, (void)elapse; }
  virtual void StopTimer(UINT_PTR key) { (void)key; }
  virtual void SetCursor(UiCursor cursor) { (void)cursor; }
  // Window client coordinates to screen coordinates.
  virtual POINT ClientToScreen(POINT pt) { return pt; }
  // The combo wants its drop-down list shown.
  virtual void OpenDropDown(CComboUI* combo) { (void)combo; }
  // A key nobody took (Escape closes a dialog, for example).
  virtual void OnUnhandledKey(int key) { (void)key; }
};

// One input record, as a window (or a test) delivers it. Points are in
// window client coordinates.
enum class InputKind {
  MouseMove,
  MouseLeave,  // the pointer left the window
  ButtonDown,
  ButtonUp,
  DoubleClick,
  RightButtonDown,
  RightButtonUp,
  Wheel,  // wheelDelta > 0 turns away from the user
  KeyDown,
  KeyUp,
  Char,  // character is a Unicode code point
  ContextMenu,
  SetCursor,
  WindowFocusLost,
};

struct InputEvent {
  InputKind kind = InputKind::MouseMove;
  POINT point;
  int keyCode = 0;
  uint32_t character = 0;
  WORD modifiers = 0;
  int wheelDelta = 0;
};

struct TFontInfo {
  std::string sFontName;
  int iSize = 12;  // pixels
  bool bBold = false;
  bool bUnderline = false;
  bool bItalic = false;
  PangoFontDescription* description = nullptr;  // owned by the manager
};

// A decoded image: premultiplied ARGB32 pixels.
struct TImageInfo {
  TImageInfo(cairo_surface_t* s, bool alpha);
  ~TImageInfo();
  TImageInfo(const TImageInfo&) = delete;
  TImageInfo& operator=(const TImageInfo&) = delete;
  cairo_surface_t* surface;  // owned
  int nX;
  int nY;
  bool bAlpha;
};

// A control timer as the manager keeps it.
struct TimerRecord {
  CControlUI* control;
  UINT id;
  UINT elapse;
  UINT_PTR key;
};

class CPaintManagerUI {
 public:
  CPaintManagerUI();
  ~CPaintManagerUI();
  CPaintManagerUI(const CPaintManagerUI&) = delete;
  CPaintManagerUI& operator=(const CPaintManagerUI&) = delete;

  // Skin resources, process-wide: a folder, and optionally a zip archive in
  // it that then holds every file. Paths with '\' are read as '/'.
  static void SetResourcePath(const std::string& folder);
  // The folder of the running program, ending in '/': skins live below it.
  static std::string GetInstancePath();
  static const std::string& GetResourcePath();
  // Opens the archive; false (and resources from the folder) when it cannot be read.
  static bool SetResourceZip(const std::string& zip_name);
  static const std::string& GetResourceZip();
  // Reads a skin file by name, or by absolute path.
  static bool ReadResourceFile(std::string_view name, std::string* bytes);

  void SetHost(IWindowHost* host) { host_ = host; }
  IWindowHost* GetHost() const { return host_; }

  // The control tree. AttachDialog takes ownership of the root.
  bool AttachDialog(CControlUI* root);
  CControlUI* GetRoot() const { return root_.get(); }
  // Gives a control (and its subtree) this manager and runs their DoInit.
  bool InitControls(CControlUI* control, CControlUI* parent = nullptr);
  // Takes ownership of a control that left the tree; it is deleted when the
  // current handling returns (at once when none runs).
  void AddDelayedCleanup(std::unique_ptr<CControlUI> control);
  // Forgets every pointer into this subtree (hot, focus, capture, timers, groups).
  void ReapObjects(CControlUI* control);
  // Forgets pointers to this one control (its destructor calls this).
  void ForgetControl(CControlUI* control);

  // Size, layout and painting.
  void SetClientSize(int cx, int cy);
  SIZE GetClientSize() const { return client_size_; }
  void NeedUpdate() { update_needed_ = true; }
  // Lays out what asked for it; the whole tree after a size change.
  void UpdateLayout();
  void Invalidate(const RECT& rc);
  // The area invalidated since the last call, then empty.
  RECT TakeInvalidRect();
  void Paint(cairo_t* cr, const RECT& rcPaint);
  // Lays out and paints the whole window into a new ARGB32 image (caller
  // destroys it). For offscreen use and tests.
  cairo_surface_t* RenderToSurface();

  // Input and timers, from the window or a test.
  bool HandleInput(const InputEvent& input);
  void OnTimer(UINT_PTR key);
  POINT GetMousePos() const { return last_mouse_; }

  // Hit testing and lookups.
  CControlUI* FindControl(POINT pt) const;
  CControlUI* FindControl(std::string_view name) const;
  CControlUI* FindSubControlByPoint(CControlUI* parent, POINT pt) const;
  CControlUI* FindSubControlByName(CControlUI* parent, std::string_view name) const;
  CControlUI* FindSubControlByClass(CControlUI* parent, std::string_view class_name, int index = 0) const;

  // Focus, capture and hover.
  CControlUI* GetFocus() const { return focus_; }
  void SetFocus(CControlUI* control);
  void SetCapture(CControlUI* control) { capture_ = control; }
  void ReleaseCapture() { capture_ = nullptr; }
  CControlUI* GetCapture() const { return capture_; }
  CControlUI* GetHot() const { return hot_; }

  // Notifications, sent synchronously: first to the sender's OnNotify
  // listeners, then to every receiver in the order they were added.
  bool AddNotifier(INotifyUI* notifier);
  bool RemoveNotifier(INotifyUI* notifier);
  void SendNotify(TNotifyUI& msg);
  void SendNotify(CControlUI* control, std::string_view type, WPARAM wParam = 0, LPARAM lParam = 0);

  // Control timers; the control receives UIEVENT_TIMER with wParam = id.
  bool SetTimer(CControlUI* control, UINT id, UINT elapse);
  bool KillTimer(CControlUI* control, UINT id);
  void KillTimer(CControlUI* control);
  const std::vector<TimerRecord>& GetTimers() const { return timers_; }
  // Fires a control timer as the window would (for hosts and tests).
  bool FireTimer(CControlUI* control, UINT id);

  // Option groups: options with the same group name exclude each other.
  void AddOptionGroup(const std::string& group, COptionUI* option);
  const std::vector<COptionUI*>* GetOptionGroup(const std::string& group) const;
  void RemoveOptionGroup(const std::string& group, COptionUI* option);

  // Window attributes from the layout's Window element.
  SIZE GetInitSize() const { return init_size_; }
  void SetInitSize(int cx, int cy) { init_size_ = SIZE{cx, cy}; }
  const RECT& GetCaptionRect() const { return caption_; }
  const RECT& GetSizeBox() const { return size_box_; }
  SIZE GetRoundCorner() const { return round_corner_; }
  SIZE GetMinInfo() const { return min_info_; }
  SIZE GetMaxInfo() const { return max_info_; }
  void SetWindowAttribute(std::string_view name, std::string_view value);
  std::string GetWindowAttribute(std::string_view name) const;
  DWORD GetDefaultFontColor() const { return default_font_color_; }
  DWORD GetDefaultDisabledColor() const { return disabled_font_color_; }
  DWORD GetDefaultLinkFontColor() const { return link_font_color_; }
  DWORD GetDefaultLinkHoverFontColor() const { return link_hover_font_color_; }
  DWORD GetDefaultSelectedBkColor() const { return selected_color_; }

  // Fonts by index in the order the layout declares them; -1 or an unknown
  // index gives the default font.
  int AddFont(int id, const std::string& name, int size, bool bold, bool underline, bool italic,
              bool make_default);
  const TFontInfo* GetFontInfo(int index) const;
  TextRenderer& GetTextRenderer();

  // Named attribute lists: by control class name ("Button") for every such
  // control, or by any name for the program to apply.
  void AddDefaultAttributeList(const std::string& name, const std::string& list);
  std::string GetDefaultAttributeList(std::string_view name) const;

  // Image cache. GetImageEx loads a skin file (or an absolute path) on first use.
  const TImageInfo* GetImage(std::string_view name) const;
  const TImageInfo* GetImageEx(std::string_view name);
  // Registers an image under a name; the cache takes a reference to the surface.
  const TImageInfo* AddImage(std::string_view name, cairo_surface_t* surface, bool alpha);
  void RemoveImage(std::string_view name);

  // The factory child layouts ("xmlfile") are built with; not owned.
  void SetBuilderCallback(IDialogBuilderCallback* callback) { builder_callback_ = callback; }
  IDialogBuilderCallback* GetBuilderCallback() const { return builder_callback_; }

 private:
  class DispatchScope;
  bool HandleMouseInput(const InputEvent& input);
  bool HandleKeyInput(const InputEvent& input);
  void SendEvent(CControlUI* control, int type, const InputEvent& input, WPARAM wParam = 0);
  void UpdateHot(CControlUI* now_hot, const InputEvent& input);
  void MoveFocus(bool forward);
  void FlushDelayedCleanup();

  std::unique_ptr<CControlUI> root_;
  IWindowHost* host_ = nullptr;
  IDialogBuilderCallback* builder_callback_ = nullptr;
  SIZE client_size_;
  bool update_needed_ = true;
  RECT invalid_;
  POINT last_mouse_;
  CControlUI* hot_ = nullptr;
  CControlUI* focus_ = nullptr;
  CControlUI* capture_ = nullptr;
  CControlUI* click_ = nullptr;
  int dispatch_depth_ = 0;
  std::vector<std::unique_ptr<CControlUI>> delayed_cleanup_;
  std::vector<INotifyUI*> notifiers_;
  std::vector<TimerRecord> timers_;
  UINT_PTR next_timer_key_ = 1;
  std::map<std::string, std::vector<COptionUI*>> option_groups_;
  std::map<std::string, std::string, std::less<>> default_attributes_;
  std::map<std::string, std::string, std::less<>> window_attributes_;
  std::map<std::string, std::unique_ptr<TImageInfo>, std::less<>> images_;
  std::vector<std::unique_ptr<TFontInfo>> fonts_;
  int default_font_ = -1;
  std::unique_ptr<TFontInfo> fallback_font_;
  std::unique_ptr<TextRenderer> text_renderer_;
  SIZE init_size_;
  RECT caption_;
  RECT size_box_;
  SIZE round_corner_;
  SIZE min_info_;
  SIZE max_info_;
  DWORD default_font_color_ = 0xFF000000;
  DWORD disabled_font_color_ = 0xFFA7A6AA;
  DWORD link_font_color_ = 0xFF0000FF;
  DWORD link_hover_font_color_ = 0xFFD3215F;
  DWORD selected_color_ = 0xFFBAE4FF;
};

}  // namespace DuiLib
