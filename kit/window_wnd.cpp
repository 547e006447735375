/*
 * Gives each kit window a Win32-style message interface on top of GTK. Signal handlers translate
 * GTK events into messages and pass them to Dispatch, which calls the virtual HandleMessage; what
 * a subclass leaves over ends in DefWindowProc. Process-wide tables map handles to windows and
 * record live objects, open popups and modal windows. Since a handler may destroy its window or
 * delete the object, code checks IsLive and window_ after a dispatch before it goes on. The final
 * message, where an object may delete itself, is held back until no dispatch of that window is
 * running.
 */
#include "kit/window_wnd.h"

#include <algorithm>
#include <map>
#include <set>
#include <vector>

namespace DuiLib {
namespace {

// Every kit window of the process by handle, the objects still alive, and
// the open popups (menus, drop-downs), latest last. Window thread only.
std::map<HWND, CWindowWnd*>& Windows() {
  // A static inside a function is built on first use, so the table also serves windows constructed
  // before main.
  static std::map<HWND, CWindowWnd*> windows;
  return windows;
}
std::set<const CWindowWnd*>& LiveObjects() {
  static std::set<const CWindowWnd*> live;
  return live;
}
std::vector<CWindowWnd*>& Popups() {
  static std::vector<CWindowWnd*> popups;
  return popups;
}

// Windows running a modal loop, innermost last.
std::vector<CWindowWnd*>& ModalWindows() {
  static std::vector<CWindowWnd*> modal;
  return modal;
}

// Looks up the address without reading through it, so it can be asked about an object that has
// already been deleted.
bool IsLive(const CWindowWnd* window) { return LiveObjects().count(window) != 0; }
bool IsPopup(const CWindowWnd* window) {
  const auto& popups = Popups();
  return std::find(popups.begin(), popups.end(), window) != popups.end();
}

WORD ModifiersOf(guint state) {
  WORD bits = 0;
  if (state & GDK_BUTTON1_MASK) bits |= MK_LBUTTON;
  if (state & GDK_BUTTON3_MASK) bits |= MK_RBUTTON;
  if (state & GDK_SHIFT_MASK) bits |= MK_SHIFT;
  if (state & GDK_CONTROL_MASK) bits |= MK_CONTROL;
  if (state & GDK_MOD1_MASK) bits |= MK_ALT;
  return bits;
}

// The virtual key of a GDK key value; 0 for keys the kit has no code for.
int VirtualKeyOf(guint keyval) {
  // Both cases of a letter give the capital's code, so a shortcut test for 'C' works with and
  // without Shift. Capitals and digits have the same values in GDK as in ASCII and pass unchanged.
  if (keyval >= GDK_KEY_a && keyval <= GDK_KEY_z) return static_cast<int>(keyval - GDK_KEY_a + 'A');
  if (keyval >= GDK_KEY_A && keyval <= GDK_KEY_Z) return static_cast<int>(keyval);
  if (keyval >= GDK_KEY_0 && keyval <= GDK_KEY_9) return static_cast<int>(keyval);
  // Function keys are consecutive in GDK, so F5 becomes VK_F1 + 4.
  if (keyval >= GDK_KEY_F1 && keyval <= GDK_KEY_F12) return static_cast<int>(VK_F1 + (keyval - GDK_KEY_F1));
  switch (keyval) {
    case GDK_KEY_BackSpace: return VK_BACK;
    case GDK_KEY_Tab:
    case GDK_KEY_ISO_Left_Tab: return VK_TAB;
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter: return VK_RETURN;
    case GDK_KEY_Shift_L:
    case GDK_KEY_Shift_R: return VK_SHIFT;
    case GDK_KEY_Control_L:
    case GDK_KEY_Control_R: return VK_CONTROL;
    case GDK_KEY_Alt_L:
    case GDK_KEY_Alt_R: return VK_MENU;
    case GDK_KEY_Escape: return VK_ESCAPE;
    case GDK_KEY_space: return VK_SPACE;
    case GDK_KEY_Page_Up: return VK_PRIOR;
    case GDK_KEY_Page_Down: return VK_NEXT;
    case GDK_KEY_End: return VK_END;
    case GDK_KEY_Home: return VK_HOME;
    case GDK_KEY_Left: return VK_LEFT;
    case GDK_KEY_Up: return VK_UP;
    case GDK_KEY_Right: return VK_RIGHT;
    case GDK_KEY_Down: return VK_DOWN;
    case GDK_KEY_Delete: return VK_DELETE;
    default: return 0;
  }
}

// Tries the monitor that holds the widget, then the primary one, then the first. The 1024 by 768
// area remains if the display has none. A widget that is not realized has no GdkWindow and starts
// at the primary monitor.
RECT WorkAreaAt(GtkWidget* widget) {
  GdkDisplay* display = widget != nullptr ? gtk_widget_get_display(widget) : gdk_display_get_default();
  GdkMonitor* monitor = nullptr;
  if (widget != nullptr && gtk_widget_get_window(widget) != nullptr) {
    monitor = gdk_display_get_monitor_at_window(display, gtk_widget_get_window(widget));
  }
  if (monitor == nullptr) monitor = gdk_display_get_primary_monitor(display);
  if (monitor == nullptr) monitor = gdk_display_get_monitor(display, 0);
  GdkRectangle area{0, 0, 1024, 768};
  if (monitor != nullptr) gdk_monitor_get_workarea(monitor, &area);
  return RECT{area.x, area.y, area.x + area.width, area.y + area.height};
}

}  // namespace

RECT GetWorkArea() { return WorkAreaAt(nullptr); }

// GTK signal handlers. Each checks that the object is still alive after
// dispatching, since a handler may have destroyed and deleted it.
struct CWindowWnd::Signals {
  static gboolean Draw(GtkWidget*, cairo_t* cr, CWindowWnd* self) {
    GdkRectangle clip;
    // An empty clip means that nothing needs painting.
    if (!gdk_cairo_get_clip_rectangle(cr, &clip)) return TRUE;
    if (self->alpha_visual_) {
      cairo_save(cr);
      // The source operator replaces old pixels with transparent ones; the default operator would
      // blend a clear colour over them and change nothing. Save and restore keep the operator out
      // of OnPaint.
      cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
      cairo_set_source_rgba(cr, 0, 0, 0, 0);
      cairo_paint(cr);
      cairo_restore(cr);
    }
    self->OnPaint(cr, RECT{clip.x, clip.y, clip.x + clip.width, clip.y + clip.height});
    return TRUE;
  }

  // A press on a window that is no popup, or a press outside every window
  // of the process (which the grab hands to the popup), ends the popups.
  static bool EndsPopups(CWindowWnd* self, const GdkEventButton* event) {
    if (Popups().empty()) return false;
    if (IsPopup(self)) {
      // The window rectangle is in screen coordinates, so the press is compared by its root
      // position. A press inside the popup is the popup's own and ends nothing.
      const RECT& rc = self->rect_;
      POINT root{static_cast<int>(event->x_root), static_cast<int>(event->y_root)};
      if (PtInRect(rc, root)) return false;
    }
    // The message names the window that was pressed, or 0 if the press was outside the process's
    // windows.
    const HWND to = IsPopup(self) ? 0 : self->hwnd_;
    // Works on a copy, because a popup that closes during its dispatch removes itself from the
    // list.
    std::vector<CWindowWnd*> popups = Popups();
    for (CWindowWnd* popup : popups) {
      if (IsLive(popup) && popup->window_ != nullptr) popup->Dispatch(WM_KILLFOCUS, to, 0);
    }
    return true;
  }

  static gboolean ButtonPress(GtkWidget*, GdkEventButton* event, CWindowWnd* self) {
    // The press that ends popups is used up, so it does not also click what lies beneath.
    if (EndsPopups(self, event)) return TRUE;
    if (!self->enabled_) return TRUE;
    POINT pt{static_cast<int>(event->x), static_cast<int>(event->y)};
    self->last_pointer_ = pt;
    // The root position and time of the press are kept for a move or resize drag, which is started
    // later from inside the message handler.
    self->last_press_root_ = POINT{static_cast<int>(event->x_root), static_cast<int>(event->y_root)};
    self->last_press_time_ = event->time;
    UINT msg = 0;
    if (event->button == 1) {
      if (event->type == GDK_BUTTON_PRESS) msg = WM_LBUTTONDOWN;
      // GDK reports the second click as a plain press and then as a double press, so
      // WM_LBUTTONDBLCLK follows a second WM_LBUTTONDOWN. A triple press leaves msg at 0 and sends
      // nothing.
      if (event->type == GDK_2BUTTON_PRESS) msg = WM_LBUTTONDBLCLK;
    } else if (event->button == 3 && event->type == GDK_BUTTON_PRESS) {
      msg = WM_RBUTTONDOWN;
    }
    if (msg != 0) self->Dispatch(msg, ModifiersOf(event->state), MakePointParam(pt));
    return TRUE;
  }

  // A press outside every window of the process reaches the grabbing
  // popup's toplevel rather than its surface.
  static gboolean OutsidePress(GtkWidget*, GdkEventButton* event, CWindowWnd* self) {
    // Presses that the canvas handles do not come here, because ButtonPress returns TRUE and stops
    // them from travelling up to the toplevel.
    EndsPopups(self, event);
    return TRUE;
  }

  static gboolean ButtonRelease(GtkWidget*, GdkEventButton* event, CWindowWnd* self) {
    if (!self->enabled_) return TRUE;
    POINT pt{static_cast<int>(event->x), static_cast<int>(event->y)};
    if (event->button == 1) {
      self->Dispatch(WM_LBUTTONUP, ModifiersOf(event->state), MakePointParam(pt));
    } else if (event->button == 3) {
      self->Dispatch(WM_RBUTTONUP, ModifiersOf(event->state), MakePointParam(pt));
      // WM_CONTEXTMENU follows the release of the right button, unless the handler of that release
      // closed the window.
      if (IsLive(self) && self->window_ != nullptr) self->Dispatch(WM_CONTEXTMENU, self->hwnd_, MakePointParam(pt));
    }
    return TRUE;
  }

  static gboolean Motion(GtkWidget*, GdkEventMotion* event, CWindowWnd* self) {
    POINT pt{static_cast<int>(event->x), static_cast<int>(event->y)};
    self->last_pointer_ = pt;
    if (!self->enabled_) return TRUE;
    self->Dispatch(WM_MOUSEMOVE, ModifiersOf(event->state), MakePointParam(pt));
    return TRUE;
  }

  static gboolean Leave(GtkWidget*, GdkEventCrossing* event, CWindowWnd* self) {
    // Crossings caused by a grab, or by entering a child of the canvas, are not a real leave and
    // would make controls lose their hover state.
    if (event->mode == GDK_CROSSING_NORMAL && event->detail != GDK_NOTIFY_INFERIOR && self->enabled_) {
      self->Dispatch(WM_MOUSELEAVE, 0, 0);
    }
    return FALSE;
  }

  static gboolean Scroll(GtkWidget*, GdkEventScroll* event, CWindowWnd* self) {
    if (!self->enabled_) return TRUE;
    int delta = 0;
    if (event->direction == GDK_SCROLL_UP) delta = 120;
    if (event->direction == GDK_SCROLL_DOWN) delta = -120;
    // A smooth scroll event counts as one full notch in its direction, whatever its distance: 0.3
    // gives -120. A purely horizontal one gives 0 and is dropped.
    if (event->direction == GDK_SCROLL_SMOOTH) delta = event->delta_y < 0 ? 120 : event->delta_y > 0 ? -120 : 0;
    if (delta == 0) return TRUE;
    POINT pt{static_cast<int>(event->x), static_cast<int>(event->y)};
    // The signed distance travels in the high word and the modifiers in the low one. -120 is
    // stored as 0xFF88 and becomes -120 again when the receiver casts the word to int16_t.
    WPARAM wparam = (static_cast<WPARAM>(static_cast<uint16_t>(delta)) << 16) | ModifiersOf(event->state);
    self->Dispatch(WM_MOUSEWHEEL, wparam, MakePointParam(pt));
    return TRUE;
  }

  // Keys go to the latest popup while one is open, whichever window has
  // the keyboard focus; a native child widget with the focus keeps its keys.
  // Keys for a window that a modal loop disabled belong to the innermost
  // modal window, as they would with its focus.
  static CWindowWnd* KeyTarget(CWindowWnd* self) {
    if (!Popups().empty() && !IsPopup(self)) return Popups().back();
    if (!self->enabled_ && !ModalWindows().empty()) return ModalWindows().back();
    return self;
  }

  static gboolean KeyPress(GtkWidget* widget, GdkEventKey* event, CWindowWnd* self) {
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(widget));
    // FALSE lets GTK pass the key to the native child that has the focus. An open popup takes
    // precedence over it.
    if (focus != nullptr && focus != self->canvas_ && Popups().empty()) return FALSE;
    CWindowWnd* target = KeyTarget(self);
    if (!target->enabled_) return TRUE;
    // During a composition the input method gets the keys alone, so that Return or an arrow key
    // works on the composition and not on the controls.
    if (target->in_preedit_) {
      gtk_im_context_filter_keypress(target->im_, event);
      return TRUE;
    }
    const WORD modifiers = ModifiersOf(event->state);
    const int vk = VirtualKeyOf(event->keyval);
    // The key message goes out before the input method sees the key, so WM_KEYDOWN comes before
    // the WM_CHAR that Commit sends. With Alt held it is WM_SYSKEYDOWN.
    if (vk != 0) target->Dispatch((modifiers & MK_ALT) ? WM_SYSKEYDOWN : WM_KEYDOWN, vk, modifiers);
    if (!IsLive(target) || target->window_ == nullptr) return TRUE;
    // Ctrl and Alt combinations are commands and are kept from the input method, so they produce
    // no text.
    if ((modifiers & (MK_CONTROL | MK_ALT)) == 0) gtk_im_context_filter_keypress(target->im_, event);
    return TRUE;
  }

  static gboolean KeyRelease(GtkWidget* widget, GdkEventKey* event, CWindowWnd* self) {
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(widget));
    if (focus != nullptr && focus != self->canvas_ && Popups().empty()) return FALSE;
    CWindowWnd* target = KeyTarget(self);
    if (!target->enabled_) return TRUE;
    // A release that the input method takes for itself produces no WM_KEYUP.
    if (gtk_im_context_filter_keypress(target->im_, event)) return TRUE;
    const int vk = VirtualKeyOf(event->keyval);
    if (vk != 0) target->Dispatch(WM_KEYUP, vk, ModifiersOf(event->state));
    return TRUE;
  }

  static void Commit(GtkIMContext*, const char* text, CWindowWnd* self) {
    // One commit may hold several characters, and each code point is sent as its own WM_CHAR: 你好
    // arrives as 0x4F60 and then 0x597D. The first one may close the window, hence the check in
    // each round.
    for (const char* p = text; p != nullptr && *p != '\0'; p = g_utf8_next_char(p)) {
      if (!IsLive(self) || self->window_ == nullptr) return;
      self->Dispatch(WM_CHAR, g_utf8_get_char(p), 0);
    }
  }
  static void PreeditStart(GtkIMContext*, CWindowWnd* self) { self->in_preedit_ = true; }
  static void PreeditEnd(GtkIMContext*, CWindowWnd* self) { self->in_preedit_ = false; }

  static gboolean FocusIn(GtkWidget*, GdkEventFocus*, CWindowWnd* self) {
    gtk_im_context_focus_in(self->im_);
    if (IsPopup(self)) return FALSE;
    self->Dispatch(WM_SETFOCUS, 0, 0);
    return FALSE;
  }
  static gboolean FocusOut(GtkWidget*, GdkEventFocus*, CWindowWnd* self) {
    gtk_im_context_focus_out(self->im_);
    // Without this reset, a composition cut short by the loss of focus could leave KeyPress
    // feeding every later key to the input method.
    self->in_preedit_ = false;
    // A popup's focus comes and goes with the input grab as submenus open;
    // it loses its focus for real through a press elsewhere or a broken grab.
    if (IsPopup(self)) return FALSE;
    self->Dispatch(WM_KILLFOCUS, 0, 0);
    return FALSE;
  }

  static gboolean GrabBroken(GtkWidget*, GdkEventGrabBroken* event, CWindowWnd* self) {
    // Implicit grabs come from a held mouse button and do not matter here. A grab passed on to
    // another popup is no loss either, since GrabInput has cleared grabbed_ beforehand.
    if (self->grabbed_ && !event->implicit) {
      self->grabbed_ = false;
      self->Dispatch(WM_KILLFOCUS, 0, 0);
    }
    return FALSE;
  }

  static gboolean Configure(GtkWidget*, GdkEventConfigure* event, CWindowWnd* self) {
    // The window system's answer to a move made by the kit itself usually matches rect_ already,
    // and ApplyRect then sends no message.
    self->ApplyRect(RECT{event->x, event->y, event->x + event->width, event->y + event->height});
    return FALSE;
  }

  static gboolean WindowState(GtkWidget*, GdkEventWindowState* event, CWindowWnd* self) {
    self->iconic_ = (event->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0;
    return FALSE;
  }

  static gboolean Delete(GtkWidget*, GdkEvent*, CWindowWnd* self) {
    // TRUE stops GTK from destroying the widget by itself. The posted command becomes WM_CLOSE, so
    // a subclass can handle or refuse it like any other close.
    self->PostMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
    return TRUE;
  }

  static void Realize(GtkWidget* widget, CWindowWnd* self) {
    // The input method needs a GdkWindow, which the canvas has only once it is realized.
    gtk_im_context_set_client_window(self->im_, gtk_widget_get_window(widget));
  }
};

CWindowWnd::CWindowWnd() { LiveObjects().insert(this); }

CWindowWnd::~CWindowWnd() {
  // Leaves the live set first, so that anything run during the cleanup below already treats this
  // object as gone.
  LiveObjects().erase(this);
  if (window_ != nullptr) {
    // The object goes before its window: no message can reach it any more.
    ReleaseInputGrab();
    platform::UnregisterWindow(hwnd_);
    Windows().erase(hwnd_);
    TearDownWidgets();
  }
  // Lets a ShowModal that is still running return when its window object is deleted.
  if (modal_loop_ != nullptr) g_main_loop_quit(modal_loop_);
  std::erase(ModalWindows(), this);
}

CWindowWnd* CWindowWnd::FromHandle(HWND hwnd) {
  auto it = Windows().find(hwnd);
  return it == Windows().end() ? nullptr : it->second;
}

HWND CWindowWnd::Create(HWND owner, std::string_view name, DWORD style, DWORD ex_style, const RECT& rc) {
  return Create(owner, name, style, ex_style, rc.left, rc.top, RectWidth(rc), RectHeight(rc));
}

HWND CWindowWnd::Create(HWND owner, std::string_view name, DWORD style, DWORD ex_style, int x, int y, int cx,
                        int cy) {
  // A second call while the window exists changes nothing and returns the present handle.
  if (window_ != nullptr) return hwnd_;
  if (!gtk_init_check(nullptr, nullptr)) return 0;
  owner_ = owner;
  style_ = style;
  ex_style_ = ex_style;
  title_ = std::string(name);
  // Cleared here so that an object whose window was destroyed can create another one.
  destroying_ = false;
  BuildWidgets();
  const bool popup = (style & WS_POPUP) != 0 && (style & WS_CAPTION) == 0;
  hwnd_ = platform::RegisterWindow(this, GetWindowClassName(), title_, !popup);
  // The window is entered before WM_CREATE is sent, so that FromHandle already finds it inside the
  // handler.
  Windows()[hwnd_] = this;
  // A default position means 0,0 and a default size 400 by 300. Other sizes are raised to at least
  // 1, since GTK accepts no empty window. The rectangle is set before WM_CREATE because handlers
  // read it.
  rect_ = RECT{x == CW_USEDEFAULT ? 0 : x, y == CW_USEDEFAULT ? 0 : y, 0, 0};
  rect_.right = rect_.left + (cx == CW_USEDEFAULT ? 400 : std::max(cx, 1));
  rect_.bottom = rect_.top + (cy == CW_USEDEFAULT ? 300 : std::max(cy, 1));
  gtk_window_move(GTK_WINDOW(window_), rect_.left, rect_.top);
  gtk_window_resize(GTK_WINDOW(window_), RectWidth(rect_), RectHeight(rect_));
  const HWND hwnd = hwnd_;
  // -1 from the handler refuses the window, as in Win32. DestroyWindow may delete the object
  // through its final message, so only a constant is returned afterwards.
  if (Dispatch(WM_CREATE, 0, 0) == -1) {
    DestroyWindow();
    return 0;
  }
  // The handler may also have closed the window without returning -1.
  if (!IsLive(this) || window_ == nullptr) return 0;
  if (style & WS_VISIBLE) ShowWindow(true, !popup);
  return hwnd;
}

void CWindowWnd::BuildWidgets() {
  const bool popup = (style_ & WS_POPUP) != 0 && (style_ & WS_CAPTION) == 0;
  // A GTK popup bypasses the window manager, so it gets no keyboard focus from it and depends on
  // GrabInput for its input. WS_POPUP together with a caption still makes an ordinary toplevel.
  window_ = gtk_window_new(popup ? GTK_WINDOW_POPUP : GTK_WINDOW_TOPLEVEL);
  // Holds a reference of our own, so the pointer stays valid through gtk_widget_destroy until
  // TearDownWidgets gives it up.
  g_object_ref_sink(window_);
  GtkWindow* window = GTK_WINDOW(window_);
  gtk_window_set_decorated(window, FALSE);
  gtk_window_set_title(window, title_.c_str());
  gtk_widget_set_app_paintable(window_, TRUE);
  if (ex_style_ & WS_EX_TOOLWINDOW) {
    gtk_window_set_skip_taskbar_hint(window, TRUE);
    gtk_window_set_skip_pager_hint(window, TRUE);
  }
  if (ex_style_ & WS_EX_TOPMOST) gtk_window_set_keep_above(window, TRUE);
  if (CWindowWnd* owner = FromHandle(owner_); owner != nullptr && !popup) {
    gtk_window_set_transient_for(window, GTK_WINDOW(owner->window_));
  }
  if (ex_style_ & WS_EX_LAYERED) {
    GdkScreen* screen = gtk_widget_get_screen(window_);
    GdkVisual* visual = gdk_screen_get_rgba_visual(screen);
    // Transparency needs both an RGBA visual and a compositor; otherwise the window stays opaque
    // and alpha_visual_ is not set. The visual must be chosen before the window is realized.
    if (visual != nullptr && gdk_screen_is_composited(screen)) {
      gtk_widget_set_visual(window_, visual);
      alpha_visual_ = true;
    }
  }
  if (ex_style_ & WS_EX_TRANSPARENT) {
    // An empty input region lets the pointer reach whatever lies behind the window.
    cairo_region_t* nothing = cairo_region_create();
    gtk_widget_input_shape_combine_region(window_, nothing);
    cairo_region_destroy(nothing);
    gtk_widget_set_can_focus(window_, FALSE);
    gtk_window_set_accept_focus(window, FALSE);
  }

  // The canvas paints the skin, and the fixed container above it has room for native child
  // widgets. Its pass-through setting lets the pointer reach the canvas wherever no child lies.
  GtkWidget* overlay = gtk_overlay_new();
  canvas_ = gtk_drawing_area_new();
  gtk_widget_set_can_focus(canvas_, TRUE);
  gtk_widget_add_events(canvas_, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK |
                                     GDK_LEAVE_NOTIFY_MASK | GDK_SCROLL_MASK | GDK_SMOOTH_SCROLL_MASK);
  child_area_ = gtk_fixed_new();
  gtk_container_add(GTK_CONTAINER(overlay), canvas_);
  gtk_overlay_add_overlay(GTK_OVERLAY(overlay), child_area_);
  gtk_overlay_set_overlay_pass_through(GTK_OVERLAY(overlay), child_area_, TRUE);
  gtk_container_add(GTK_CONTAINER(window_), overlay);
  gtk_widget_show_all(overlay);

  im_ = gtk_im_multicontext_new();
  g_signal_connect(canvas_, "draw", G_CALLBACK(Signals::Draw), this);
  g_signal_connect(canvas_, "button-press-event", G_CALLBACK(Signals::ButtonPress), this);
  g_signal_connect(canvas_, "button-release-event", G_CALLBACK(Signals::ButtonRelease), this);
  g_signal_connect(canvas_, "motion-notify-event", G_CALLBACK(Signals::Motion), this);
  g_signal_connect(canvas_, "leave-notify-event", G_CALLBACK(Signals::Leave), this);
  g_signal_connect(canvas_, "scroll-event", G_CALLBACK(Signals::Scroll), this);
  g_signal_connect(canvas_, "realize", G_CALLBACK(Signals::Realize), this);
  gtk_widget_add_events(window_, GDK_BUTTON_PRESS_MASK);
  g_signal_connect(window_, "button-press-event", G_CALLBACK(Signals::OutsidePress), this);
  g_signal_connect(window_, "key-press-event", G_CALLBACK(Signals::KeyPress), this);
  g_signal_connect(window_, "key-release-event", G_CALLBACK(Signals::KeyRelease), this);
  g_signal_connect(window_, "focus-in-event", G_CALLBACK(Signals::FocusIn), this);
  g_signal_connect(window_, "focus-out-event", G_CALLBACK(Signals::FocusOut), this);
  g_signal_connect(window_, "grab-broken-event", G_CALLBACK(Signals::GrabBroken), this);
  g_signal_connect(window_, "configure-event", G_CALLBACK(Signals::Configure), this);
  g_signal_connect(window_, "window-state-event", G_CALLBACK(Signals::WindowState), this);
  g_signal_connect(window_, "delete-event", G_CALLBACK(Signals::Delete), this);
  g_signal_connect(im_, "commit", G_CALLBACK(Signals::Commit), this);
  g_signal_connect(im_, "preedit-start", G_CALLBACK(Signals::PreeditStart), this);
  g_signal_connect(im_, "preedit-end", G_CALLBACK(Signals::PreeditEnd), this);
}

void CWindowWnd::TearDownWidgets() {
  // Handlers are disconnected before anything is destroyed, since destruction emits signals and
  // the object may be on its way out.
  g_signal_handlers_disconnect_by_data(canvas_, this);
  g_signal_handlers_disconnect_by_data(window_, this);
  g_signal_handlers_disconnect_by_data(im_, this);
  gtk_im_context_set_client_window(im_, nullptr);
  g_object_unref(im_);
  im_ = nullptr;
  // The members are cleared before the widget is destroyed, so code reached from there finds the
  // window closed.
  GtkWidget* window = window_;
  window_ = nullptr;
  canvas_ = nullptr;
  child_area_ = nullptr;
  gtk_widget_destroy(window);
  g_object_unref(window);
}

// Closes the owned windows, sends WM_DESTROY while the widgets still exist, removes the handle and
// the widgets, and sends WM_NCDESTROY last. The destroying_ flag makes a nested call, such as one
// from a WM_DESTROY handler, return at once.
void CWindowWnd::DestroyWindow() {
  if (window_ == nullptr || destroying_) return;
  destroying_ = true;
  ++depth_;  // the final message waits until this is done
  // Owned windows go first, as their owner's children.
  std::vector<CWindowWnd*> owned;
  // The owned windows are collected first because each destruction changes the map being walked.
  // One of them may delete another, hence the check before each call.
  for (auto& [hwnd, window] : Windows()) {
    if (window->owner_ == hwnd_ && window != this) owned.push_back(window);
  }
  for (CWindowWnd* window : owned) {
    if (IsLive(window)) window->DestroyWindow();
  }
  Dispatch(WM_DESTROY, 0, 0);
  ReleaseInputGrab();
  platform::UnregisterWindow(hwnd_);
  Windows().erase(hwnd_);
  TearDownWidgets();
  // Ends the loop in ShowModal, which goes on once this call stack has unwound.
  if (modal_loop_ != nullptr) g_main_loop_quit(modal_loop_);
  modal_loop_ = nullptr;
  std::erase(ModalWindows(), this);
  Dispatch(WM_NCDESTROY, 0, 0);
  final_pending_ = true;
  // Called directly, the count drops to 0 and the final message goes out here. Called from a
  // WM_CLOSE dispatch, the count goes from 2 to 1, and that Dispatch delivers the message when it
  // reaches 0.
  if (--depth_ == 0) {
    final_pending_ = false;
    OnFinalMessage(hwnd_);
  }
}

// Counts how deeply handlers are nested, so that the object is not deleted while one of its
// handlers is still on the stack.
LRESULT CWindowWnd::Dispatch(UINT msg, WPARAM wParam, LPARAM lParam) {
  ++depth_;
  if (msg == WM_CLOSE) {
    last_close_ = static_cast<UINT>(wParam);
    // Writes the result straight into ShowModal's local variable, where it outlives this object.
    if (modal_result_ != nullptr) *modal_result_ = last_close_;
  }
  const LRESULT result = HandleMessage(msg, wParam, lParam);
  // The result is already in a local variable, as no member may be read after the final message.
  if (--depth_ == 0 && final_pending_) {
    final_pending_ = false;
    OnFinalMessage(hwnd_);  // may delete this
  }
  return result;
}

intptr_t CWindowWnd::OnWindowMessage(uint32_t message, uintptr_t wparam, intptr_t lparam) {
  // A posted message may arrive after the window has gone; it is dropped.
  if (window_ == nullptr) return 0;
  return Dispatch(message, wparam, lparam);
}

void CWindowWnd::RestoreAndBringToFront() {
  if (window_ == nullptr) return;
  if (iconic_) {
    iconic_ = false;
    gtk_window_deiconify(GTK_WINDOW(window_));
  }
  ShowWindow(true, true);
}

LRESULT CWindowWnd::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(msg, wParam, lParam);
}

LRESULT CWindowWnd::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  (void)lParam;
  switch (msg) {
    case WM_CLOSE:
      DestroyWindow();
      return 0;
    case WM_NCLBUTTONDBLCLK:
      // Sent as a system command rather than run directly, so a subclass that overrides
      // WM_SYSCOMMAND sees a caption double-click too.
      if (wParam == HTCAPTION) SendMessage(WM_SYSCOMMAND, zoomed_ ? SC_RESTORE : SC_MAXIMIZE_FROM_CAPTION);
      return 0;
    case WM_SYSCOMMAND:
      // The mask clears bits 0, 2 and 3 of the command, so 0xF031 runs as 0xF030.
      RunSystemCommand(wParam & 0xFFF2);
      return 0;
    default:
      return 0;
  }
}

void CWindowWnd::RunSystemCommand(WPARAM command) {
  if (window_ == nullptr) return;
  switch (command) {
    case SC_MINIMIZE:
      // Set at once instead of waiting for the window-state event, so code that asks in between
      // gets the new state.
      iconic_ = true;
      gtk_window_iconify(GTK_WINDOW(window_));
      break;
    case SC_MAXIMIZE:
    case SC_MAXIMIZE_FROM_CAPTION:
      // Kept by the kit itself, so that it behaves the same with any window manager or none.
      if (!zoomed_) {
        // The old rectangle must be saved before the move overwrites rect_, and the test above
        // keeps a second maximize from saving the maximized one. zoomed_ is set before the move,
        // so a WM_SIZE handler already sees it.
        restore_rect_ = rect_;
        zoomed_ = true;
        MoveWindow(WorkAreaAt(window_));
      }
      break;
    case SC_RESTORE:
      // A window minimized while zoomed comes back zoomed; a second restore brings back its
      // earlier rectangle.
      if (iconic_) {
        iconic_ = false;
        gtk_window_deiconify(GTK_WINDOW(window_));
      } else if (zoomed_) {
        zoomed_ = false;
        MoveWindow(restore_rect_);
      }
      break;
    case SC_CLOSE:
      SendMessage(WM_CLOSE, 0, 0);
      break;
    default:
      break;
  }
}

void CWindowWnd::OnPaint(cairo_t* cr, const RECT&) {
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
}

void CWindowWnd::OnFinalMessage(HWND) {}

void CWindowWnd::ShowWindow(bool show, bool take_focus) {
  if (window_ == nullptr) return;
  if (!show) {
    gtk_widget_hide(window_);
    return;
  }
  // A window that lets the pointer through does not accept the focus, even when the caller asks
  // for it.
  gtk_window_set_accept_focus(GTK_WINDOW(window_), take_focus && !(ex_style_ & WS_EX_TRANSPARENT));
  // The position is requested at each show, because a window manager may place a hidden window
  // anew.
  gtk_window_move(GTK_WINDOW(window_), rect_.left, rect_.top);
  if (take_focus) {
    gtk_window_present(GTK_WINDOW(window_));
    // With the focus on the canvas, KeyPress treats keys as the kit's own and not as a native
    // child's.
    gtk_widget_grab_focus(canvas_);
    // Without a window manager nobody focuses a newly mapped window.
    if (GdkWindow* gdk_window = gtk_widget_get_window(window_)) gdk_window_focus(gdk_window, GDK_CURRENT_TIME);
  } else {
    gtk_widget_show(window_);
  }
}

bool CWindowWnd::IsWindowVisible() const { return window_ != nullptr && gtk_widget_get_visible(window_); }

// Disables the owner and runs a nested main loop until the window is destroyed, then returns the
// value that WM_CLOSE carried. Without a window it returns IDCANCEL.
UINT CWindowWnd::ShowModal() {
  if (window_ == nullptr) return IDCANCEL;
  const HWND owner = owner_;
  // Only an owner that this call disabled is enabled again, so a nested modal window does not free
  // an owner that an outer one still blocks.
  const bool disable_owner = owner != 0 && IsWindowEnabled(owner);
  if (disable_owner) EnableWindow(owner, false);
  UINT result = last_close_;
  modal_result_ = &result;
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  modal_loop_ = loop;
  ShowWindow(true, true);
  ModalWindows().push_back(this);
  // The object may be deleted when its window goes; only locals from here.
  if (modal_loop_ != nullptr) g_main_loop_run(loop);
  g_main_loop_unref(loop);
  if (disable_owner) {
    // The owner is enabled before it is shown, since a disabled window ignores input. It may have
    // been closed meanwhile, so it is looked up again by handle.
    EnableWindow(owner, true);
    if (CWindowWnd* window = FromHandle(owner); window != nullptr && window->IsWindowVisible()) {
      window->ShowWindow(true, true);
    }
  }
  return result;
}

void CWindowWnd::Close(UINT ret) {
  // Posted, so a handler may close its own window and still finish its work first. ret becomes the
  // result of ShowModal.
  if (hwnd_ != 0) platform::PostMessage(hwnd_, WM_CLOSE, ret, 0);
}

void CWindowWnd::CenterWindow() {
  if (window_ == nullptr) return;
  const RECT area = WorkAreaAt(window_);
  RECT center_on = area;
  if (CWindowWnd* owner = FromHandle(owner_); owner != nullptr && owner->IsWindowVisible() && !owner->iconic_) {
    center_on = owner->rect_;
  }
  const int cx = RectWidth(rect_);
  const int cy = RectHeight(rect_);
  int x = center_on.left + (RectWidth(center_on) - cx) / 2;
  int y = center_on.top + (RectHeight(center_on) - cy) / 2;
  // Keeps the window inside the work area. For an area from 0 to 1024, a width of 400 and an owner
  // from 900 to 1100, x is first 800 and then 624. If the window is larger than the area, the left
  // and top edges win.
  x = std::max(area.left, std::min(x, area.right - cx));
  y = std::max(area.top, std::min(y, area.bottom - cy));
  MoveWindow(RECT{x, y, x + cx, y + cy});
}

LRESULT CWindowWnd::SendMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (window_ == nullptr) return 0;
  // Runs the handler before returning, so the caller must expect the window to be gone afterwards;
  // PostMessage leaves the work to the message queue.
  return Dispatch(msg, wParam, lParam);
}

bool CWindowWnd::PostMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  return hwnd_ != 0 && platform::PostMessage(hwnd_, msg, wParam, lParam);
}

void CWindowWnd::MoveWindow(const RECT& rc) {
  if (window_ == nullptr) return;
  gtk_window_move(GTK_WINDOW(window_), rc.left, rc.top);
  gtk_window_resize(GTK_WINDOW(window_), std::max(RectWidth(rc), 1), std::max(RectHeight(rc), 1));
  // Applied at once, so WM_MOVE and WM_SIZE do not wait for the configure event.
  ApplyRect(rc);
}

void CWindowWnd::ApplyRect(const RECT& rc) {
  const bool moved = rc.left != rect_.left || rc.top != rect_.top;
  const bool sized = RectWidth(rc) != RectWidth(rect_) || RectHeight(rc) != RectHeight(rect_);
  // The new rectangle is stored before the messages go out, because their handlers read it.
  // WM_MOVE may end the window, so WM_SIZE is sent only after a check.
  rect_ = rc;
  if (moved) Dispatch(WM_MOVE, 0, MakePointParam(POINT{rc.left, rc.top}));
  if (sized && IsLive(this) && window_ != nullptr) {
    Dispatch(WM_SIZE, 0, MakePointParam(POINT{RectWidth(rc), RectHeight(rc)}));
  }
}

void CWindowWnd::ResizeClient(int cx, int cy) {
  // The window has no system frame, so its client size is its window size.
  MoveWindow(RECT{rect_.left, rect_.top, rect_.left + cx, rect_.top + cy});
}

void CWindowWnd::SetWindowText(std::string_view text) {
  title_ = std::string(text);
  if (window_ == nullptr) return;
  gtk_window_set_title(GTK_WINDOW(window_), title_.c_str());
  platform::SetWindowTitle(hwnd_, title_);
}

bool CWindowWnd::EnableWindow(HWND hwnd, bool enable) {
  CWindowWnd* window = FromHandle(hwnd);
  if (window == nullptr) return false;
  // As in Win32, the return value tells whether the window was disabled before, not whether the
  // call worked. WM_ENABLE is sent only on a change, and an unknown handle gives false.
  const bool was_disabled = !window->enabled_;
  if (window->enabled_ != enable) {
    window->enabled_ = enable;
    window->Dispatch(WM_ENABLE, enable ? 1 : 0, 0);
  }
  return was_disabled;
}

bool CWindowWnd::IsWindowEnabled(HWND hwnd) {
  CWindowWnd* window = FromHandle(hwnd);
  return window != nullptr && window->enabled_;
}

bool CWindowWnd::SetTimer(UINT_PTR id, UINT elapse_ms) { return platform::SetTimer(hwnd_, id, elapse_ms); }
bool CWindowWnd::KillTimer(UINT_PTR id) { return platform::KillTimer(hwnd_, id); }

bool CWindowWnd::GrabInput() {
  if (window_ == nullptr) return false;
  // A popup that takes the grab back is already in the list and keeps its place. The entry is made
  // before the GdkWindow is tested, so the popup is listed even if the grab cannot be made.
  if (!IsPopup(this)) Popups().push_back(this);
  GdkWindow* gdk_window = gtk_widget_get_window(window_);
  if (gdk_window == nullptr) return false;
  // The grab moves here from the popup below: that is no loss of focus.
  for (CWindowWnd* popup : Popups()) popup->grabbed_ = false;
  GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(gdk_window));
  // With owner events on, a press on another window of the process still goes to that window;
  // presses elsewhere go to the grabbing one and end the popups.
  grabbed_ = gdk_seat_grab(seat, gdk_window, GDK_SEAT_CAPABILITY_ALL, TRUE, nullptr, nullptr, nullptr, nullptr) ==
             GDK_GRAB_SUCCESS;
  return grabbed_;
}

void CWindowWnd::ReleaseInputGrab() {
  auto& popups = Popups();
  const bool was_popup = IsPopup(this);
  // This window leaves the list before the popup below is looked up, or it could hand the grab to
  // itself.
  popups.erase(std::remove(popups.begin(), popups.end(), this), popups.end());
  // Only the holder of the grab gives it up, so closing a menu does not take the grab from another
  // popup.
  if (grabbed_ && window_ != nullptr) {
    GdkWindow* gdk_window = gtk_widget_get_window(window_);
    if (gdk_window != nullptr) gdk_seat_ungrab(gdk_display_get_default_seat(gdk_window_get_display(gdk_window)));
  }
  grabbed_ = false;
  // The popup below takes the grab back (a submenu closed, its menu stays).
  if (was_popup && !popups.empty()) popups.back()->GrabInput();
}

void CWindowWnd::SetTextCursorRect(const RECT& rc) {
  if (im_ == nullptr) return;
  GdkRectangle area{rc.left, rc.top, RectWidth(rc), RectHeight(rc)};
  // Tells the input method where text is being entered, so it can place its candidate list there.
  gtk_im_context_set_cursor_location(im_, &area);
}

void CWindowWnd::InvalidateRect(const RECT& rc) {
  if (canvas_ == nullptr || IsRectEmpty(rc)) return;
  // This only queues the area; the painting comes later through the draw signal.
  gtk_widget_queue_draw_area(canvas_, rc.left, rc.top, RectWidth(rc), RectHeight(rc));
}

void CWindowWnd::SetCursorShape(UiCursor cursor) {
  // Mouse moves ask for a cursor again and again, so an unchanged shape is skipped. Before the
  // canvas is realized, cursor_ is not updated, so the same request takes effect later.
  if (canvas_ == nullptr || gtk_widget_get_window(canvas_) == nullptr || cursor == cursor_) return;
  cursor_ = cursor;
  const char* name = "default";
  switch (cursor) {
    case UICURSOR_HAND: name = "pointer"; break;
    case UICURSOR_IBEAM: name = "text"; break;
    case UICURSOR_SIZEWE: name = "ew-resize"; break;
    case UICURSOR_SIZENS: name = "ns-resize"; break;
    default: break;
  }
  GdkCursor* shape = gdk_cursor_new_from_name(gtk_widget_get_display(canvas_), name);
  // The cursor may be null if the theme lacks the name; GDK then uses the parent window's cursor.
  gdk_window_set_cursor(gtk_widget_get_window(canvas_), shape);
  if (shape != nullptr) g_object_unref(shape);
}

void CWindowWnd::BeginMoveDrag(POINT) {
  if (window_ == nullptr) return;
  // The window manager takes over the drag and needs the root position and time of the press that
  // began it, so the stored values are used rather than the client point.
  gtk_window_begin_move_drag(GTK_WINDOW(window_), 1, last_press_root_.x, last_press_root_.y, last_press_time_);
}

void CWindowWnd::BeginResizeDrag(POINT, GdkWindowEdge edge) {
  if (window_ == nullptr) return;
  gtk_window_begin_resize_drag(GTK_WINDOW(window_), edge, 1, last_press_root_.x, last_press_root_.y,
                               last_press_time_);
}

}  // namespace DuiLib
