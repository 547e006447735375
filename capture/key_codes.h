#pragma once
// Keys as recorded scripts and keyboard shortcuts name them: virtual-key
// numbers, scan codes (set 1, the US layout) and the recorded key codes,
// which are the lParam of a key message:
//   bits 16-23  scan code
//   bit 24      extended key (right-hand Ctrl and Alt, arrows, ...)
//   bit 28      the recorder's mark for a key typed with Shift
//   bits 30-31  set in a key-up message
// Constant tables and pure functions; any thread.

#include "platform/virtual_keys.h"

namespace capture::keys {

using platform::VirtualKey;
using enum platform::VirtualKey;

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
