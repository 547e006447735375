#pragma once
// Keys as recorded scripts and keyboard shortcuts name them: virtual-key
// numbers, scan codes (set 1, the US layout) and the recorded key codes,
// which are the lParam of a key message:
//   bits 16-23  scan code
//   bit 24      extended key (right-hand Ctrl and Alt, arrows, ...)
//   bit 28      the recorder's mark for a key typed with Shift
//   bits 30-31  set in a key-up message
// Constant tables and pure functions; any thread.

namespace capture::keys {

enum VirtualKey : int {
  VK_BACK = 0x08,
  VK_TAB = 0x09,
  VK_CLEAR = 0x0C,
  VK_RETURN = 0x0D,
  VK_SHIFT = 0x10,
  VK_CONTROL = 0x11,
  VK_MENU = 0x12,
  VK_PAUSE = 0x13,
  VK_CAPITAL = 0x14,
  VK_ESCAPE = 0x1B,
  VK_SPACE = 0x20,
  VK_PRIOR = 0x21,
  VK_NEXT = 0x22,
  VK_END = 0x23,
  VK_HOME = 0x24,
  VK_LEFT = 0x25,
  VK_UP = 0x26,
  VK_RIGHT = 0x27,
  VK_DOWN = 0x28,
  VK_SNAPSHOT = 0x2C,
  VK_INSERT = 0x2D,
  VK_DELETE = 0x2E,
  VK_0 = 0x30,  // '0' to '9' are 0x30 to 0x39
  VK_A = 0x41,  // 'A' to 'Z' are 0x41 to 0x5A
  VK_LWIN = 0x5B,
  VK_RWIN = 0x5C,
  VK_APPS = 0x5D,
  VK_NUMPAD0 = 0x60,  // to VK_NUMPAD9 = 0x69
  VK_MULTIPLY = 0x6A,
  VK_ADD = 0x6B,
  VK_SEPARATOR = 0x6C,
  VK_SUBTRACT = 0x6D,
  VK_DECIMAL = 0x6E,
  VK_DIVIDE = 0x6F,
  VK_F1 = 0x70,  // to VK_F24 = 0x87
  VK_NUMLOCK = 0x90,
  VK_SCROLL = 0x91,
  VK_LSHIFT = 0xA0,
  VK_RSHIFT = 0xA1,
  VK_LCONTROL = 0xA2,
  VK_RCONTROL = 0xA3,
  VK_LMENU = 0xA4,
  VK_RMENU = 0xA5,
  VK_OEM_1 = 0xBA,       // ; :
  VK_OEM_PLUS = 0xBB,    // = +
  VK_OEM_COMMA = 0xBC,   // , <
  VK_OEM_MINUS = 0xBD,   // - _
  VK_OEM_PERIOD = 0xBE,  // . >
  VK_OEM_2 = 0xBF,       // / ?
  VK_OEM_3 = 0xC0,       // ` ~
  VK_OEM_4 = 0xDB,       // [ {
  VK_OEM_5 = 0xDC,       // \ |
  VK_OEM_6 = 0xDD,       // ] }
  VK_OEM_7 = 0xDE,       // ' "
  VK_OEM_102 = 0xE2,     // the extra key of 102-key keyboards
};

inline constexpr int kExtendedKeyBit = 1 << 24;
inline constexpr int kShiftTypedBit = 1 << 28;
inline constexpr unsigned kKeyUpBits = 0xC0000000u;

constexpr int ScanCodeOf(int key_code) { return (key_code >> 16) & 0xFF; }
constexpr bool IsShiftTyped(int key_code) { return (key_code & kShiftTypedBit) != 0; }
// A key code as a key-down message of that scan code carries it.
constexpr int MakeKeyCode(int scan_code, bool shift_typed = false) {
  return ((scan_code & 0xFF) << 16) | 1 | (shift_typed ? kShiftTypedBit : 0);
}

// The virtual key of a scan code, not telling left from right (as the
// scan-code-to-virtual-key mapping does); the keypad's scan codes give
// their navigation keys. 0 for a code without a key.
int MapScanCodeToVirtualKey(int scan_code);
// The scan code of a virtual key; the left one of a pair; 0 for none.
int MapVirtualKeyToScanCode(int virtual_key);

// The character a key types, for the digit, letter and punctuation keys:
// unshifted gives '1', 'a', ';', otherwise '!', 'A', ':'; 0 for any other
// key.
char VkToChar(int virtual_key, bool unshifted);

}  // namespace capture::keys
