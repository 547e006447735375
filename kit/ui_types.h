#pragma once
// The plain records every part of the kit shares: rectangles and points in
// window pixels, colours as 0xAARRGGBB, key codes, control states, event
// records handed to controls and notification records handed to the
// program. Nothing here owns anything.

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/virtual_keys.h"

namespace DuiLib {

using DWORD = uint32_t;
using UINT = unsigned int;
using WORD = uint16_t;
using BYTE = uint8_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using UINT_PTR = uintptr_t;

struct POINT {
  int x = 0;
  int y = 0;
};

struct SIZE {
  int cx = 0;
  int cy = 0;
};

// Right and bottom are exclusive, as the layouts count them.
struct RECT {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

inline bool operator==(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline bool operator==(const POINT& a, const POINT& b) { return a.x == b.x && a.y == b.y; }
inline bool operator==(const SIZE& a, const SIZE& b) { return a.cx == b.cx && a.cy == b.cy; }

inline int RectWidth(const RECT& rc) { return rc.right - rc.left; }
inline int RectHeight(const RECT& rc) { return rc.bottom - rc.top; }
inline bool IsRectEmpty(const RECT& rc) { return rc.right <= rc.left || rc.bottom <= rc.top; }
inline bool PtInRect(const RECT& rc, POINT pt) {
  return pt.x >= rc.left && pt.x < rc.right && pt.y >= rc.top && pt.y < rc.bottom;
}
// The common part of a and b; false (and an empty result) when they do not meet.
bool IntersectRect(RECT* out, const RECT& a, const RECT& b);
// The smallest rectangle holding both; an empty one does not count.
RECT UnionRect(const RECT& a, const RECT& b);
RECT OffsetRect(RECT rc, int dx, int dy);

// The farthest a control is placed from the window's origin: a position a
// layout computes beyond it is held at it, so that a rectangle's size, and
// a measure added to a position, stay within int.
inline constexpr int kMaxCoordinate = 1 << 28;
inline int ClampCoordinate(int64_t value) {
  return static_cast<int>(std::clamp<int64_t>(value, -kMaxCoordinate, kMaxCoordinate));
}

// The largest pixel measure a layout may give (a size, position, padding,
// inset or corner): far beyond any screen, and small enough that the layouts'
// sums of many measures stay within int.
inline constexpr int kMaxMeasure = 1 << 16;
// Reads a pixel measure as atoi reads it, held within -kMaxMeasure..kMaxMeasure.
int ParseMeasure(std::string_view text);
// Reads "l,t,r,b" (missing numbers are 0), each a measure.
RECT ParseRect(std::string_view text);
// Reads "cx,cy", each a measure.
SIZE ParseSize(std::string_view text);
// Reads "#AARRGGBB" or "0xAARRGGBB"; six digits "#RRGGBB" are opaque. A colour
// whose alpha is 0 is never drawn.
DWORD ParseColor(std::string_view text);
// "true" (any case) is true, everything else false.
bool ParseBool(std::string_view text);

// Key codes of key events are the virtual-key numbers.
using enum platform::VirtualKey;

// Modifier and button bits of input records.
enum : WORD {
  MK_LBUTTON = 0x01,
  MK_RBUTTON = 0x02,
  MK_SHIFT = 0x04,
  MK_CONTROL = 0x08,
  MK_ALT = 0x20,
};

// Cursors a control may ask its window for.
enum UiCursor { UICURSOR_ARROW, UICURSOR_HAND, UICURSOR_IBEAM, UICURSOR_SIZEWE, UICURSOR_SIZENS };

// Control states (button state bits).
enum : UINT {
  UISTATE_FOCUSED = 0x01,
  UISTATE_SELECTED = 0x02,
  UISTATE_DISABLED = 0x04,
  UISTATE_HOT = 0x08,
  UISTATE_PUSHED = 0x10,
  UISTATE_READONLY = 0x20,
  UISTATE_CAPTURED = 0x40,
};

// Flags of FindControl walks.
enum : UINT {
  UIFIND_ALL = 0x00,
  UIFIND_VISIBLE = 0x01,
  UIFIND_ENABLED = 0x02,
  UIFIND_HITTEST = 0x04,
  UIFIND_UPDATETEST = 0x08,
  UIFIND_TOPFIRST = 0x10,
  UIFIND_ME_FIRST = 0x80000000,
};

// Text drawing flags.
enum : UINT {
  DT_LEFT = 0x0000,
  DT_TOP = 0x0000,
  DT_CENTER = 0x0001,
  DT_RIGHT = 0x0002,
  DT_VCENTER = 0x0004,
  DT_BOTTOM = 0x0008,
  DT_WORDBREAK = 0x0010,
  DT_SINGLELINE = 0x0020,
  DT_CALCRECT = 0x0400,
  DT_NOPREFIX = 0x0800,
  DT_END_ELLIPSIS = 0x8000,
};

// Events a control receives from its paint manager.
enum EventType {
  UIEVENT__FIRST = 1,
  UIEVENT__KEYBEGIN,
  UIEVENT_KEYDOWN,
  UIEVENT_KEYUP,
  UIEVENT_CHAR,
  UIEVENT_SYSKEY,
  UIEVENT__KEYEND,
  UIEVENT__MOUSEBEGIN,
  UIEVENT_MOUSEMOVE,
  UIEVENT_MOUSELEAVE,
  UIEVENT_MOUSEENTER,
  UIEVENT_MOUSEHOVER,
  UIEVENT_BUTTONDOWN,
  UIEVENT_BUTTONUP,
  UIEVENT_RBUTTONDOWN,
  UIEVENT_RBUTTONUP,
  UIEVENT_DBLCLICK,
  UIEVENT_CONTEXTMENU,
  UIEVENT_SCROLLWHEEL,
  UIEVENT__MOUSEEND,
  UIEVENT_KILLFOCUS,
  UIEVENT_SETFOCUS,
  UIEVENT_WINDOWSIZE,
  UIEVENT_SETCURSOR,
  UIEVENT_TIMER,
  UIEVENT__LAST,
};

class CControlUI;

// One event for one control. For the wheel, wParam is the direction:
// SB_LINEUP when the wheel turned away from the user.
struct TEventUI {
  int Type = 0;
  CControlUI* pSender = nullptr;
  DWORD dwTimestamp = 0;
  POINT ptMouse;
  int chKey = 0;
  WORD wKeyState = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
};

enum : WPARAM { SB_LINEUP = 0, SB_LINEDOWN = 1 };

// A notification from a control to the program: its type ("click",
// "selectchanged", ...), the sender, the virtual window the sender belongs to
// and two parameters whose meaning the type gives.
struct TNotifyUI {
  std::string sType;
  std::string sVirtualWnd;
  CControlUI* pSender = nullptr;
  DWORD dwTimestamp = 0;
  POINT ptMouse;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
};

// Notification type names the kit raises.
inline constexpr const char* DUI_MSGTYPE_CLICK = "click";
inline constexpr const char* DUI_MSGTYPE_SELECTCHANGED = "selectchanged";
inline constexpr const char* DUI_MSGTYPE_ITEMSELECT = "itemselect";
inline constexpr const char* DUI_MSGTYPE_ITEMCLICK = "itemclick";
inline constexpr const char* DUI_MSGTYPE_ITEMDBCLICK = "itemdbclick";
inline constexpr const char* DUI_MSGTYPE_ITEMEXPAND = "itemexpand";
inline constexpr const char* DUI_MSGTYPE_RETURN = "return";
inline constexpr const char* DUI_MSGTYPE_TEXTCHANGED = "textchanged";
inline constexpr const char* DUI_MSGTYPE_SETFOCUS = "setfocus";
inline constexpr const char* DUI_MSGTYPE_KILLFOCUS = "killfocus";
inline constexpr const char* DUI_MSGTYPE_TIMER = "timer";
inline constexpr const char* DUI_MSGTYPE_MENU = "menu";
inline constexpr const char* DUI_MSGTYPE_LINK = "link";
inline constexpr const char* DUI_MSGTYPE_DROPDOWN = "dropdown";
inline constexpr const char* DUI_MSGTYPE_SCROLL = "scroll";
inline constexpr const char* DUI_MSGTYPE_TABSELECT = "tabselect";
inline constexpr const char* DUI_MSGTYPE_WINDOWINIT = "windowinit";
inline constexpr const char* DUI_MSGTYPE_VALUECHANGED = "valuechanged";

// Milliseconds of a monotonic clock, for event time stamps.
DWORD GetTickCount();

}  // namespace DuiLib
