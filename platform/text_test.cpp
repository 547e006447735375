#include "platform/text.h"

#include <gtest/gtest.h>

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
    size_t consumed = 99;
    EXPECT_EQ(ParseUnsigned32(c.text, &consumed), c.value) << c.text;
    EXPECT_EQ(consumed, c.consumed) << c.text;
  }
}

TEST(CutUtf8, NeverSplitsACharacter) {
  const std::string text = "a\xC3\xA9\xE4\xB8\xAD";  // a, e-acute (2 bytes), CJK (3 bytes)
  EXPECT_EQ(CutUtf8(text, 100), text);
  EXPECT_EQ(CutUtf8(text, 6), text);
  EXPECT_EQ(CutUtf8(text, 5), "a\xC3\xA9");
  EXPECT_EQ(CutUtf8(text, 2), "a");
  EXPECT_EQ(CutUtf8(text, 0), "");
}

}  // namespace
}  // namespace platform
