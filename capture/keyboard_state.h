#pragma once
// KeyboardState: the state of the keyboard as the program's windows have
// seen it, read the way key-state queries read it: the high bit (0x8000)
// while a key is down, the low bit (1) while a toggle key (Caps Lock, Num
// Lock, Scroll Lock) is on.
//
// The window that takes keyboard input notes every key press and release
// in the process-wide state; the replay and the shortcuts read it. A
// left- or right-hand Shift, Ctrl or Alt also counts for its common key.
// Nothing is down or on until a key is noted. Window thread only.

#include <bitset>
#include <cstdint>

namespace capture {

class KeyboardState {
 public:
  // A press also flips the key's toggle state, as each press of Caps Lock
  // does.
  void NoteKeyPress(int virtual_key);
  void NoteKeyRelease(int virtual_key);
  // For a window that learns the toggle states from the system.
  void SetKeyToggled(int virtual_key, bool on);
  void Reset();

  int16_t GetKeyState(int virtual_key) const;
  bool IsKeyDown(int virtual_key) const { return (GetKeyState(virtual_key) & 0x8000) != 0; }
  bool IsKeyToggled(int virtual_key) const { return (GetKeyState(virtual_key) & 1) != 0; }

 private:
  static bool Valid(int virtual_key) { return virtual_key > 0 && virtual_key < 256; }
  std::bitset<256> down_;
  std::bitset<256> toggled_;
};

KeyboardState& CurrentKeyboardState();

}  // namespace capture
