/*
 * Keeps two bits for each virtual key, down and toggled, and joins them into one key-state value
 * when asked. Presses and releases are stored under the exact key noted; a common key such as
 * VK_SHIFT is worked out from its two sides at reading time.
 */
#include "capture/keyboard_state.h"

#include "capture/key_codes.h"

namespace capture {

namespace {

// The common key that a left- or right-hand key also stands for; 0 for
// other keys.
int CommonKeyOf(int virtual_key) {
  switch (virtual_key) {
    case keys::VK_LSHIFT:
    case keys::VK_RSHIFT:
      return keys::VK_SHIFT;
    case keys::VK_LCONTROL:
    case keys::VK_RCONTROL:
      return keys::VK_CONTROL;
    case keys::VK_LMENU:
    case keys::VK_RMENU:
      return keys::VK_MENU;
    default:
      return 0;
  }
}

}  // namespace

void KeyboardState::NoteKeyPress(int virtual_key) {
  // bitset::set throws for a position outside its 256 bits, so the range is checked first.
  if (!Valid(virtual_key)) return;
  down_.set(static_cast<size_t>(virtual_key));
  toggled_.flip(static_cast<size_t>(virtual_key));
}

void KeyboardState::NoteKeyRelease(int virtual_key) {
  if (Valid(virtual_key)) down_.reset(static_cast<size_t>(virtual_key));
}

void KeyboardState::SetKeyToggled(int virtual_key, bool on) {
  if (Valid(virtual_key)) toggled_.set(static_cast<size_t>(virtual_key), on);
}

void KeyboardState::Reset() {
  down_.reset();
  toggled_.reset();
}

int16_t KeyboardState::GetKeyState(int virtual_key) const {
  if (!Valid(virtual_key)) return 0;
  // The loop below covers VK_LSHIFT (0xA0) to VK_RMENU (0xA5).
  bool down = down_.test(static_cast<size_t>(virtual_key));
  // The common key is down while either hand's key is.
  for (int side = 0xA0; side <= 0xA5; ++side)
    if (CommonKeyOf(side) == virtual_key && down_.test(static_cast<size_t>(side))) down = true;
  // Unlike the down bit, the toggle is the key's own and is not gathered from the sides.
  const bool toggled = toggled_.test(static_cast<size_t>(virtual_key));
  return static_cast<int16_t>((down ? 0x8000 : 0) | (toggled ? 1 : 0));
}

KeyboardState& CurrentKeyboardState() {
  // Created on the first call and shared by all callers.
  static KeyboardState state;
  return state;
}

}  // namespace capture
