/*
 * Checks the text helpers against tables of inputs, mostly at their edges: saturation, missing
 * digits, cuts inside a character and malformed UTF-8. Output variables are filled with marker
 * values first, so the tests also show what a call writes and what it leaves alone.
 */
#include "platform/text.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>

namespace platform {
namespace {

TEST(ParseUnsigned32, ReadsLikeScanfButSaturates) {
  struct Case {
    const char* text;
    uint32_t value;
    size_t consumed;
  } cases[] = {
      {"120>80", 120, 3},        {" 7", 7, 2},  {"+9", 9, 2},         {"-3", 0, 2},
      {"99999999999", UINT32_MAX, 11}, {"4294967295", UINT32_MAX, 10}, {"x1", 0, 0}, {"", 0, 0},
  };
  for (const Case& c : cases) {
    // No case expects 99, so a call that failed to set the count would show up.
    size_t consumed = 99;
    EXPECT_EQ(ParseUnsigned32(c.text, &consumed), c.value) << c.text;
    EXPECT_EQ(consumed, c.consumed) << c.text;
  }
}

TEST(ScanDirectedUnsigneds, ReadsValuesWhileThePatternMatches) {
  // In the last case the space is skipped, -5 reads as 0, and the three-value span ends the scan
  // before 7.
  struct Case {
    const char* text;
    size_t read;
    std::array<uint32_t, 3> values;
  } cases[] = {
      {">1>22>333", 3, {1, 22, 333}}, {">1>22", 2, {1, 22, 9}},  {">1<2>3", 1, {1, 9, 9}},
      {"<1>2>3", 0, {9, 9, 9}},      {">x>2>3", 0, {9, 9, 9}},  {"> 4>-5>6>7", 3, {4, 0, 6}},
  };
  for (const Case& c : cases) {
    std::array<uint32_t, 3> values{9, 9, 9};
    EXPECT_EQ(ScanDirectedUnsigneds(c.text, '>', values), c.read) << c.text;
    EXPECT_EQ(values, c.values) << c.text;
  }
}

TEST(CutUtf8, NeverSplitsACharacter) {
  const std::string text = "a\xC3\xA9\xE4\xB8\xAD";  // a, e-acute (2 bytes), CJK (3 bytes)
  EXPECT_EQ(CutUtf8(text, 100), text);
  EXPECT_EQ(CutUtf8(text, 6), text);
  // Byte 5 is the last of the three-byte character, so the cut steps back to its lead at 3.
  EXPECT_EQ(CutUtf8(text, 5), "a\xC3\xA9");
  EXPECT_EQ(CutUtf8(text, 2), "a");
  EXPECT_EQ(CutUtf8(text, 0), "");
}

TEST(WideText, RoundTripsThroughUtf8AndReplacesWhatIsNoCharacter) {
  const std::wstring wide = L"Tavimo \u8861\u5C9A \U0001F600";
  const std::string narrow = "Tavimo \xE8\xA1\xA1\xE5\xB2\x9A \xF0\x9F\x98\x80";
  EXPECT_EQ(WideToUtf8(wide), narrow);
  EXPECT_EQ(Utf8ToWide(narrow), wide);

  // A failed sequence is retried from its second byte, so the two bytes of a cut character give
  // two replacements and the three of an encoded surrogate give three.
  struct Case {
    const char* name;
    std::string utf8;
    std::wstring wide;
  } cases[] = {
      {"stray continuation byte", "a\x80" "b", L"a\uFFFDb"},
      {"cut before its end", "a\xE8\xA1", L"a\uFFFD\uFFFD"},
      {"overlong form of a slash", "\xC0\xAF", L"\uFFFD\uFFFD"},
      {"encoded surrogate", "\xED\xA0\x80", L"\uFFFD\uFFFD\uFFFD"},
      {"empty", "", L""},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8ToWide(c.utf8), c.wide) << c.name;
  EXPECT_EQ(WideToUtf8(std::wstring{static_cast<wchar_t>(0xD800), static_cast<wchar_t>(0x110000)}),
            "\xEF\xBF\xBD\xEF\xBF\xBD");
}

}  // namespace
}  // namespace platform
