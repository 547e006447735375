/*
 * Turns a virtual key and a Shift flag into the parameters of a DevTools Input.dispatchKeyEvent
 * message. DescribeVirtualKey tries the character keys first, then the function and keypad digit
 * keys, then a table of named keys, and falls back to an unidentified key. The press and release
 * builders both start from that description; the press builder picks its event type by whether the
 * key has text. A character event skips the description and carries only its text.
 */
#include "capture/devtools_key_event.h"

#include <string_view>

#include "capture/key_codes.h"

namespace capture {

namespace {

using namespace keys;

// The Shift bit of the protocol's modifiers mask. Alt, Ctrl and Meta have bits of their own, which
// EventParams leaves unset.
constexpr int kShiftModifier = 8;
constexpr int kLeft = 1;
constexpr int kRight = 2;
constexpr int kKeypad = 3;

// Keys whose meaning does not change with Shift.
struct NamedKey {
  int virtual_key;
  const char* code;
  const char* key;
  // Anything but "" here makes KeyDownEventParams send "keyDown" instead of "rawKeyDown".
  const char* text;
  // kKeypad also turns on is_keypad in DescribeVirtualKey.
  int location;
};

// Space is listed here because VkToChar gives 0 for it. The common Shift, Ctrl and Alt keys name
// no side, so they are reported as the left ones.
constexpr NamedKey kNamedKeys[] = {
    {VK_BACK, "Backspace", "Backspace", "", 0},
    {VK_TAB, "Tab", "Tab", "", 0},
    {VK_CLEAR, "Numpad5", "Clear", "", kKeypad},
    {VK_RETURN, "Enter", "Enter", "\r", 0},
    {VK_SHIFT, "ShiftLeft", "Shift", "", kLeft},
    {VK_CONTROL, "ControlLeft", "Control", "", kLeft},
    {VK_MENU, "AltLeft", "Alt", "", kLeft},
    {VK_PAUSE, "Pause", "Pause", "", 0},
    {VK_CAPITAL, "CapsLock", "CapsLock", "", 0},
    {VK_ESCAPE, "Escape", "Escape", "", 0},
    {VK_SPACE, "Space", " ", " ", 0},
    {VK_PRIOR, "PageUp", "PageUp", "", 0},
    {VK_NEXT, "PageDown", "PageDown", "", 0},
    {VK_END, "End", "End", "", 0},
    {VK_HOME, "Home", "Home", "", 0},
    {VK_LEFT, "ArrowLeft", "ArrowLeft", "", 0},
    {VK_UP, "ArrowUp", "ArrowUp", "", 0},
    {VK_RIGHT, "ArrowRight", "ArrowRight", "", 0},
    {VK_DOWN, "ArrowDown", "ArrowDown", "", 0},
    {VK_SNAPSHOT, "PrintScreen", "PrintScreen", "", 0},
    {VK_INSERT, "Insert", "Insert", "", 0},
    {VK_DELETE, "Delete", "Delete", "", 0},
    {VK_LWIN, "MetaLeft", "Meta", "", kLeft},
    {VK_RWIN, "MetaRight", "Meta", "", kRight},
    {VK_APPS, "ContextMenu", "ContextMenu", "", 0},
    {VK_MULTIPLY, "NumpadMultiply", "*", "*", kKeypad},
    {VK_ADD, "NumpadAdd", "+", "+", kKeypad},
    {VK_SEPARATOR, "NumpadComma", ",", ",", kKeypad},
    {VK_SUBTRACT, "NumpadSubtract", "-", "-", kKeypad},
    {VK_DECIMAL, "NumpadDecimal", ".", ".", kKeypad},
    {VK_DIVIDE, "NumpadDivide", "/", "/", kKeypad},
    {VK_NUMLOCK, "NumLock", "NumLock", "", 0},
    {VK_SCROLL, "ScrollLock", "ScrollLock", "", 0},
    {VK_LSHIFT, "ShiftLeft", "Shift", "", kLeft},
    {VK_RSHIFT, "ShiftRight", "Shift", "", kRight},
    {VK_LCONTROL, "ControlLeft", "Control", "", kLeft},
    {VK_RCONTROL, "ControlRight", "Control", "", kRight},
    {VK_LMENU, "AltLeft", "Alt", "", kLeft},
    {VK_RMENU, "AltRight", "Alt", "", kRight},
};

struct PunctuationCode {
  int virtual_key;
  const char* code;
};

// Keep in step with kPunctuation in key_codes.cpp: a key found there but not here would still type
// its text, but with an empty code.
constexpr PunctuationCode kPunctuationCodes[] = {
    {VK_OEM_1, "Semicolon"},   {VK_OEM_PLUS, "Equal"},     {VK_OEM_COMMA, "Comma"}, {VK_OEM_MINUS, "Minus"},
    {VK_OEM_PERIOD, "Period"}, {VK_OEM_2, "Slash"},        {VK_OEM_3, "Backquote"}, {VK_OEM_4, "BracketLeft"},
    {VK_OEM_5, "Backslash"},   {VK_OEM_6, "BracketRight"}, {VK_OEM_7, "Quote"},
};

// The code of a key that types a character; empty for other keys.
std::string PrintableCode(int virtual_key) {
  // Virtual keys of digits and letters equal their ASCII characters, so '1' (0x31) gives "Digit1"
  // and 'A' (0x41) gives "KeyA".
  if (virtual_key >= '0' && virtual_key <= '9')
    return "Digit" + std::string(1, static_cast<char>(virtual_key));
  if (virtual_key >= 'A' && virtual_key <= 'Z') return "Key" + std::string(1, static_cast<char>(virtual_key));
  for (const PunctuationCode& key : kPunctuationCodes)
    if (key.virtual_key == virtual_key) return key.code;
  return {};
}

// Returns false with the fields untouched when the key types no character, so that the caller can
// go on to the next kind of key.
bool DescribePrintable(int virtual_key, bool shifted, DevToolsKeyFields* fields) {
  // VkToChar has no entry for this key and returns 0, so it has to be handled before the lookup.
  if (virtual_key == VK_OEM_102) {  // the same characters as the backslash key
    fields->code = "IntlBackslash";
    fields->text = shifted ? "|" : "\\";
    fields->unmodified_text = fields->text;
    fields->key = fields->text;
    return true;
  }
  // VkToChar asks for "unshifted", the opposite of the flag used here.
  const char typed = VkToChar(virtual_key, !shifted);
  if (typed == 0) return false;
  fields->code = PrintableCode(virtual_key);
  fields->text = std::string(1, typed);
  fields->unmodified_text = fields->text;
  fields->key = fields->text;
  return true;
}

bool DescribeFunctionOrKeypad(int virtual_key, DevToolsKeyFields* fields) {
  // F1 to F24 are numbered in a row: VK_F1 + 11 gives 11 + 1, "F12".
  if (virtual_key >= VK_F1 && virtual_key < VK_F1 + 24) {
    fields->code = fields->key = "F" + std::to_string(virtual_key - VK_F1 + 1);
    return true;
  }
  if (virtual_key >= VK_NUMPAD0 && virtual_key <= VK_NUMPAD0 + 9) {
    // VK_NUMPAD0 + 7 gives '0' + 7, the digit "7". Shift plays no part.
    const std::string digit(1, static_cast<char>('0' + virtual_key - VK_NUMPAD0));
    fields->code = "Numpad" + digit;
    fields->key = fields->text = fields->unmodified_text = digit;
    fields->location = kKeypad;
    fields->is_keypad = true;
    return true;
  }
  return false;
}

nlohmann::json EventParams(const char* type, const DevToolsKeyFields& fields, bool shifted, bool with_text) {
  nlohmann::json params = {{"type", type},
                           {"modifiers", shifted ? kShiftModifier : 0},
                           {"key", fields.key},
                           {"code", fields.code},
                           {"windowsVirtualKeyCode", fields.windows_virtual_key_code},
                           {"location", fields.location},
                           {"isKeypad", fields.is_keypad}};
  // Without text both fields are left out altogether, not sent as empty strings.
  if (with_text) {
    params["text"] = fields.text;
    params["unmodifiedText"] = fields.unmodified_text;
  }
  return params;
}

}  // namespace

DevToolsKeyFields DescribeVirtualKey(int virtual_key, bool shifted) {
  DevToolsKeyFields fields;
  fields.windows_virtual_key_code = virtual_key;
  if (DescribePrintable(virtual_key, shifted, &fields) || DescribeFunctionOrKeypad(virtual_key, &fields))
    return fields;
  // Each virtual key appears once in the table, so the first match is the answer.
  for (const NamedKey& named : kNamedKeys) {
    if (named.virtual_key != virtual_key) continue;
    fields.code = named.code;
    fields.key = named.key;
    fields.text = fields.unmodified_text = named.text;
    fields.location = named.location;
    fields.is_keypad = named.location == kKeypad;
    return fields;
  }
  // The code and text stay empty, but the key's number is still sent; 0xFF ends up here.
  fields.key = "Unidentified";
  return fields;
}

nlohmann::json KeyDownEventParams(int virtual_key, bool shifted) {
  const DevToolsKeyFields fields = DescribeVirtualKey(virtual_key, shifted);
  // Enter counts as typing because its text is "\r"; Tab and Backspace have no text and go out as
  // "rawKeyDown".
  const bool types = !fields.text.empty();
  return EventParams(types ? "keyDown" : "rawKeyDown", fields, shifted, types);
}

nlohmann::json KeyUpEventParams(int virtual_key, bool shifted) {
  // Shift still decides the key value, so releasing 'A' with Shift reports "A" and without it "a".
  return EventParams("keyUp", DescribeVirtualKey(virtual_key, shifted), shifted, false);
}

nlohmann::json CharEventParams(char character) {
  const std::string text(1, character);
  return {{"type", "char"}, {"text", text}, {"unmodifiedText", text}, {"key", text}};
}

}  // namespace capture
