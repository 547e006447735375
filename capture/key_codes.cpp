/*
 * Translates between scan codes, virtual keys and characters with tables fixed at compile time.
 * One array indexed by scan code serves both directions: a direct lookup one way and a search from
 * the lowest code the other way. Left and right modifier keys are absent from the array, so the
 * reverse lookup handles them first. Characters come from arithmetic on the key number and a small
 * punctuation table.
 */
#include "capture/key_codes.h"

#include <array>
#include <string_view>

namespace capture::keys {

namespace {

// Scan codes 0x00 to 0x76 of the US layout, by position.
constexpr std::array<int, 0x77> BuildScanCodeTable() {
  // Starts as all zeros, and 0 means no key; positions not set below, such as 0x55, stay that way.
  std::array<int, 0x77> table{};
  constexpr std::string_view kTopRow = "1234567890";
  // The 0 key follows 9 on the keyboard, so '0' comes last and lands on 0x02 + 9 = 0x0B.
  for (int i = 0; i < 10; ++i) table[0x02 + i] = kTopRow[static_cast<size_t>(i)];
  constexpr std::string_view kRows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
  // The scan code of each row's first letter: Q is 0x10, so W, one further on, is 0x11.
  constexpr int kRowStarts[] = {0x10, 0x1E, 0x2C};
  for (int row = 0; row < 3; ++row)
    for (size_t i = 0; i < kRows[row].size(); ++i)
      table[static_cast<size_t>(kRowStarts[row]) + i] = kRows[row][i];
  for (int i = 0; i < 10; ++i) table[0x3B + i] = VK_F1 + i;
  for (int i = 0; i < 11; ++i) table[0x64 + i] = VK_F1 + 12 + i;  // F13 to F23
  table[0x01] = VK_ESCAPE;
  table[0x0C] = VK_OEM_MINUS;
  table[0x0D] = VK_OEM_PLUS;
  table[0x0E] = VK_BACK;
  table[0x0F] = VK_TAB;
  table[0x1A] = VK_OEM_4;
  table[0x1B] = VK_OEM_6;
  table[0x1C] = VK_RETURN;
  table[0x1D] = VK_CONTROL;
  table[0x27] = VK_OEM_1;
  table[0x28] = VK_OEM_7;
  table[0x29] = VK_OEM_3;
  table[0x2A] = VK_SHIFT;
  table[0x2B] = VK_OEM_5;
  table[0x33] = VK_OEM_COMMA;
  table[0x34] = VK_OEM_PERIOD;
  table[0x35] = VK_OEM_2;
  // The right Shift gives the same key as 0x2A; telling the sides apart is left to the caller.
  table[0x36] = VK_SHIFT;
  table[0x37] = VK_MULTIPLY;
  table[0x38] = VK_MENU;
  table[0x39] = VK_SPACE;
  table[0x3A] = VK_CAPITAL;
  table[0x45] = VK_NUMLOCK;
  table[0x46] = VK_SCROLL;
  // From here to 0x53 the keypad gives navigation keys, so VK_NUMPAD0 to VK_NUMPAD0 + 9 have no
  // scan code in this table.
  table[0x47] = VK_HOME;
  table[0x48] = VK_UP;
  table[0x49] = VK_PRIOR;
  table[0x4A] = VK_SUBTRACT;
  table[0x4B] = VK_LEFT;
  table[0x4C] = VK_CLEAR;
  table[0x4D] = VK_RIGHT;
  table[0x4E] = VK_ADD;
  table[0x4F] = VK_END;
  table[0x50] = VK_DOWN;
  table[0x51] = VK_NEXT;
  table[0x52] = VK_INSERT;
  table[0x53] = VK_DELETE;
  table[0x54] = VK_SNAPSHOT;
  table[0x56] = VK_OEM_102;
  table[0x57] = VK_F1 + 10;
  table[0x58] = VK_F1 + 11;
  table[0x76] = VK_F1 + 23;
  return table;
}

constexpr std::array<int, 0x77> kScanCodeToVirtualKey = BuildScanCodeTable();

struct Punctuation {
  int virtual_key;
  char unshifted;
  char shifted;
};

// VK_OEM_102 has no row, so VkToChar returns 0 for it.
constexpr Punctuation kPunctuation[] = {
    {VK_OEM_1, ';', ':'},      {VK_OEM_PLUS, '=', '+'}, {VK_OEM_COMMA, ',', '<'}, {VK_OEM_MINUS, '-', '_'},
    {VK_OEM_PERIOD, '.', '>'}, {VK_OEM_2, '/', '?'},    {VK_OEM_3, '`', '~'},     {VK_OEM_4, '[', '{'},
    {VK_OEM_5, '\\', '|'},     {VK_OEM_6, ']', '}'},    {VK_OEM_7, '\'', '"'},
};

}  // namespace

int MapScanCodeToVirtualKey(int scan_code) {
  if (scan_code < 0 || static_cast<size_t>(scan_code) >= kScanCodeToVirtualKey.size()) return 0;
  return kScanCodeToVirtualKey[static_cast<size_t>(scan_code)];
}

int MapVirtualKeyToScanCode(int virtual_key) {
  switch (virtual_key) {
    case VK_LSHIFT:
      return 0x2A;
    case VK_RSHIFT:
      return 0x36;
    // Both Ctrl keys share one scan code, as both Alt keys do; in a recorded key code the extended
    // bit marks the right one.
    case VK_LCONTROL:
    case VK_RCONTROL:
      return 0x1D;
    case VK_LMENU:
    case VK_RMENU:
      return 0x38;
    default:
      break;
  }
  // Without this check 0 would match the table's empty positions.
  if (virtual_key <= 0) return 0;
  // The lowest scan code wins, which makes VK_SHIFT 0x2A and not 0x36.
  for (size_t scan = 0; scan < kScanCodeToVirtualKey.size(); ++scan)
    if (kScanCodeToVirtualKey[scan] == virtual_key) return static_cast<int>(scan);
  return 0;
}

char VkToChar(int virtual_key, bool unshifted) {
  // Indexed by the digit itself, so ')' for 0 comes first and '!' for 1 second.
  constexpr std::string_view kShiftedDigits = ")!@#$%^&*(";
  if (virtual_key >= '0' && virtual_key <= '9')
    return unshifted ? static_cast<char>(virtual_key)
                     : kShiftedDigits[static_cast<size_t>(virtual_key - '0')];
  // Lower-case ASCII letters lie 32 above the capitals: 'A' is 65 and 'a' is 97.
  if (virtual_key >= 'A' && virtual_key <= 'Z')
    return static_cast<char>(unshifted ? virtual_key + 32 : virtual_key);
  for (const Punctuation& key : kPunctuation)
    if (key.virtual_key == virtual_key) return unshifted ? key.unshifted : key.shifted;
  return 0;
}

}  // namespace capture::keys
