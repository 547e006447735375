/*
 * Checks, case by case, which icon image a message box's flags select: 0x130 still picks the
 * warning, since 0x130 & 0xF0 is 0x30, while 0x50 picks none.
 */
#include "app/dui_message_box.h"

#include <gtest/gtest.h>

namespace {

TEST(MessageBoxIcon, ComesFromTheHighBitsOfTheLowByteOnly) {
  struct Case {
    unsigned flags;
    const char* image;
  };
  for (const Case& c : {Case{0x10, "close.png"}, Case{0x21, "question.png"}, Case{0x30, "warning.png"},
                        Case{0x40, "infomation.png"}, Case{0x41, "infomation.png"}, Case{0x00, ""}, Case{0x50, ""},
                        Case{0xF0, ""}, Case{0x130, "warning.png"}}) {
    EXPECT_EQ(app::MessageBoxIconImage(c.flags), c.image) << std::hex << c.flags;
  }
}

}  // namespace
