/*
 * Checks the key tables, the DevTools event parameters built on them, and the keyboard state.
 * Tables of cases pin chosen keys and edge values, while loops over the virtual keys check that
 * the tables agree with each other: scan codes with virtual keys, and event text with VkToChar.
 * The keyboard state test is one sequence in which each step builds on the presses and releases
 * before it.
 */
#include "capture/key_codes.h"

#include <gtest/gtest.h>

#include "capture/devtools_key_event.h"
#include "capture/keyboard_state.h"

namespace capture {
namespace {

using namespace keys;

TEST(KeyCodesTest, ScanCodesMapToTheirVirtualKeys) {
  // The last four pairs are codes without a key: two empty positions, then one past the table's
  // end and one below its start.
  const std::pair<int, int> cases[] = {
      {0x1E, 'A'},        {0x2C, 'Z'},
      {0x10, 'Q'},        {0x02, '1'},
      {0x0B, '0'},        {0x1C, VK_RETURN},
      {0x39, VK_SPACE},   {0x0E, VK_BACK},
      {0x2A, VK_SHIFT},   {0x36, VK_SHIFT},
      {0x1D, VK_CONTROL}, {0x38, VK_MENU},
      {0x3A, VK_CAPITAL}, {0x48, VK_UP},
      {0x53, VK_DELETE},  {0x27, VK_OEM_1},
      {0x29, VK_OEM_3},   {0x2B, VK_OEM_5},
      {0x56, VK_OEM_102}, {0x3B, VK_F1},
      {0x58, VK_F1 + 11}, {0x76, VK_F1 + 23},
      {0x00, 0},          {0x55, 0},
      {0x77, 0},          {-1, 0},
  };
  for (const auto& [scan, virtual_key] : cases) EXPECT_EQ(MapScanCodeToVirtualKey(scan), virtual_key) << scan;

  // Going from a virtual key to its scan code and back must return the same key.
  for (int virtual_key = 1; virtual_key < 256; ++virtual_key) {
    const int scan = MapVirtualKeyToScanCode(virtual_key);
    // Keys without a scan code have no way back, and the left and right modifiers come back as the
    // common key: VK_RSHIFT gives 0x36, which gives VK_SHIFT.
    if (scan == 0 || (virtual_key >= VK_LSHIFT && virtual_key <= VK_RMENU)) continue;
    EXPECT_EQ(MapScanCodeToVirtualKey(scan), virtual_key) << virtual_key;
  }
  // Two scan codes give VK_SHIFT; the reverse lookup must choose the left one.
  EXPECT_EQ(MapVirtualKeyToScanCode(VK_SHIFT), 0x2A);
  EXPECT_EQ(MapVirtualKeyToScanCode(VK_RSHIFT), 0x36);
  EXPECT_EQ(MapVirtualKeyToScanCode(VK_NUMPAD0), 0);
}

TEST(KeyCodesTest, ARecordedKeyCodeCarriesItsScanCodeAndShiftMark) {
  // 0x1E moves to bits 16-23, and with bit 0 and the Shift mark in bit 28 the code is 0x101E0001.
  const int shifted_a = MakeKeyCode(0x1E, true);
  EXPECT_EQ(ScanCodeOf(shifted_a), 0x1E);
  EXPECT_TRUE(IsShiftTyped(shifted_a));
  EXPECT_FALSE(IsShiftTyped(MakeKeyCode(0x1E)));
  // The value is 0xC1480001, which is negative as an int. ScanCodeOf must mask off the sign bits
  // that the right shift brings in to get 0x48 back.
  const int up_arrow_released = static_cast<int>(MakeKeyCode(0x48) | kExtendedKeyBit | kKeyUpBits);
  EXPECT_EQ(ScanCodeOf(up_arrow_released), 0x48);
  EXPECT_FALSE(IsShiftTyped(up_arrow_released));
}

TEST(KeyCodesTest, KeysTypeTheirCharactersWithAndWithoutShift) {
  struct Case {
    int virtual_key;
    char unshifted;
    char shifted;
  };
  // A 0 means that VkToChar has no character for the key. Enter and Space are among these,
  // although DescribeVirtualKey gives them text. The number of 'a', 0x61, is a keypad digit's
  // virtual key and not a letter.
  const Case cases[] = {
      {'0', '0', ')'},
      {'1', '1', '!'},
      {'9', '9', '('},
      {'A', 'a', 'A'},
      {'Z', 'z', 'Z'},
      {VK_OEM_1, ';', ':'},
      {VK_OEM_PLUS, '=', '+'},
      {VK_OEM_COMMA, ',', '<'},
      {VK_OEM_MINUS, '-', '_'},
      {VK_OEM_PERIOD, '.', '>'},
      {VK_OEM_2, '/', '?'},
      {VK_OEM_3, '`', '~'},
      {VK_OEM_4, '[', '{'},
      {VK_OEM_5, '\\', '|'},
      {VK_OEM_6, ']', '}'},
      {VK_OEM_7, '\'', '"'},
      {VK_RETURN, 0, 0},
      {VK_SPACE, 0, 0},
      {VK_NUMPAD0, 0, 0},
      {'a', 0, 0},
      {0, 0, 0},
      {0x1000, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VkToChar(c.virtual_key, true), c.unshifted) << c.virtual_key;
    EXPECT_EQ(VkToChar(c.virtual_key, false), c.shifted) << c.virtual_key;
  }
}

TEST(DevToolsKeyEventTest, VirtualKeysGiveTheDomKeyCodeAndText) {
  struct Case {
    int virtual_key;
    bool shifted;
    const char* key;
    const char* code;
    const char* text;
  };
  // Covers each path of DescribeVirtualKey: character keys, the separately handled VK_OEM_102,
  // named keys, a function key, a keypad digit and, with 0xFF, an unknown key.
  const Case cases[] = {
      {'A', false, "a", "KeyA", "a"},
      {'A', true, "A", "KeyA", "A"},
      {'1', true, "!", "Digit1", "!"},
      {VK_OEM_7, true, "\"", "Quote", "\""},
      {VK_OEM_102, false, "\\", "IntlBackslash", "\\"},
      {VK_RETURN, false, "Enter", "Enter", "\r"},
      {VK_SPACE, true, " ", "Space", " "},
      {VK_TAB, false, "Tab", "Tab", ""},
      {VK_BACK, false, "Backspace", "Backspace", ""},
      {VK_SHIFT, true, "Shift", "ShiftLeft", ""},
      {VK_RSHIFT, true, "Shift", "ShiftRight", ""},
      {VK_LEFT, false, "ArrowLeft", "ArrowLeft", ""},
      {VK_F1 + 11, false, "F12", "F12", ""},
      {VK_NUMPAD0 + 7, false, "7", "Numpad7", "7"},
      {VK_DECIMAL, false, ".", "NumpadDecimal", "."},
      {0xFF, false, "Unidentified", "", ""},
  };
  for (const Case& c : cases) {
    // Names the virtual key in the failure message of any check below.
    SCOPED_TRACE(c.virtual_key);
    const DevToolsKeyFields fields = DescribeVirtualKey(c.virtual_key, c.shifted);
    EXPECT_EQ(fields.key, c.key);
    EXPECT_EQ(fields.code, c.code);
    EXPECT_EQ(fields.text, c.text);
    EXPECT_EQ(fields.windows_virtual_key_code, c.virtual_key);
  }
  // The page receives the characters the replay's character table gives.
  for (int virtual_key = 0; virtual_key < 256; ++virtual_key) {
    for (bool shifted : {false, true}) {
      const char typed = VkToChar(virtual_key, !shifted);
      // Keys such as Space get their text from the named key table, not from VkToChar, so a 0 here
      // says nothing about their text.
      if (typed != 0) {
        EXPECT_EQ(DescribeVirtualKey(virtual_key, shifted).text, std::string(1, typed));
      }
    }
  }
}

TEST(DevToolsKeyEventTest, KeyEventParametersCarryTextOnlyWhenTheKeyTypes) {
  const nlohmann::json shifted_a = KeyDownEventParams('A', true);
  EXPECT_EQ(shifted_a["type"], "keyDown");
  EXPECT_EQ(shifted_a["text"], "A");
  // 8 is the Shift bit of the modifiers mask.
  EXPECT_EQ(shifted_a["modifiers"], 8);
  // The key number is that of 'A' with or without Shift; only the text and key change.
  EXPECT_EQ(shifted_a["windowsVirtualKeyCode"], 65);
  EXPECT_EQ(KeyDownEventParams('A', false)["text"], "a");
  EXPECT_EQ(KeyDownEventParams('A', false)["modifiers"], 0);

  const nlohmann::json left = KeyDownEventParams(VK_LEFT, false);
  EXPECT_EQ(left["type"], "rawKeyDown");
  // The field must be absent, not merely empty.
  EXPECT_FALSE(left.contains("text"));
  const nlohmann::json released = KeyUpEventParams('A', false);
  EXPECT_EQ(released["type"], "keyUp");
  EXPECT_EQ(released["code"], "KeyA");
  EXPECT_FALSE(released.contains("text"));

  const nlohmann::json bang = CharEventParams('!');
  EXPECT_EQ(bang["type"], "char");
  EXPECT_EQ(bang["text"], "!");
}

TEST(KeyboardStateTest, ReadsLikeAKeyStateQuery) {
  // A local object, so the process-wide state is not touched.
  KeyboardState state;
  EXPECT_EQ(state.GetKeyState(VK_SHIFT), 0);
  state.NoteKeyPress(VK_RSHIFT);
  EXPECT_TRUE(state.IsKeyDown(VK_SHIFT)) << "either hand's key counts for the common key";
  EXPECT_TRUE(state.IsKeyDown(VK_RSHIFT));
  // Counting goes from a side to the common key, never across to the other side.
  EXPECT_FALSE(state.IsKeyDown(VK_LSHIFT));
  state.NoteKeyRelease(VK_RSHIFT);
  EXPECT_FALSE(state.IsKeyDown(VK_SHIFT));

  state.NoteKeyPress(VK_CAPITAL);
  // Down (0x8000) and toggled (1) together. The result is a signed 16-bit number, so without the
  // cast it would be negative and never equal 0x8001.
  EXPECT_EQ(static_cast<uint16_t>(state.GetKeyState(VK_CAPITAL)), 0x8001);
  state.NoteKeyRelease(VK_CAPITAL);
  // The release clears only the down bit; the toggle outlasts it.
  EXPECT_EQ(state.GetKeyState(VK_CAPITAL), 1);
  // The second press flips the toggle back off.
  state.NoteKeyPress(VK_CAPITAL);
  state.NoteKeyRelease(VK_CAPITAL);
  EXPECT_FALSE(state.IsKeyToggled(VK_CAPITAL));
  state.SetKeyToggled(VK_CAPITAL, true);
  EXPECT_TRUE(state.IsKeyToggled(VK_CAPITAL));

  // Valid keys run from 1 to 255, so both presses are ignored.
  state.NoteKeyPress(0);
  state.NoteKeyPress(300);
  EXPECT_EQ(state.GetKeyState(300), 0);
  // Caps Lock is still toggled on at this point, so the check below shows that Reset clears
  // toggles too.
  state.Reset();
  EXPECT_EQ(state.GetKeyState(VK_CAPITAL), 0);
}

}  // namespace
}  // namespace capture
