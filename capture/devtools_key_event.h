#pragma once
// What the browser's Input.dispatchKeyEvent needs to know of a virtual key:
// the DOM "key" and "code" values, the Windows key code, the text the key
// types without and with Shift, and where the key sits. The replay's key
// events reach the page through these fields.
//
// Constant tables and pure functions; any thread.

#include <nlohmann/json.hpp>
#include <string>

namespace capture {

struct DevToolsKeyFields {
  std::string key;   // "a", "A", "Enter", "Shift"; "Unidentified" for an unknown key
  std::string code;  // "KeyA", "Digit1", "ShiftLeft"; empty for an unknown key
  int windows_virtual_key_code = 0;
  std::string text;             // typed text; empty for keys that type nothing
  std::string unmodified_text;  // the same without Shift
  int location = 0;             // 0 standard, 1 left, 2 right, 3 keypad
  bool is_keypad = false;
};

// The fields of a virtual key, pressed with Shift or without.
DevToolsKeyFields DescribeVirtualKey(int virtual_key, bool shifted);

// Parameters of Input.dispatchKeyEvent: a key press ("keyDown" with its
// text, or "rawKeyDown" for a key that types nothing), a key release
// ("keyUp"), and a character alone ("char", as a typed character arrives
// without its key).
nlohmann::json KeyDownEventParams(int virtual_key, bool shifted);
nlohmann::json KeyUpEventParams(int virtual_key, bool shifted);
nlohmann::json CharEventParams(char character);

}  // namespace capture
