/*
 * Runs ApplyCustomHeader against a scripted interception library and compares the calls that
 * library logs. Each navigation is judged by its own calls, and the header object is read
 * afterwards to see whether it was spent.
 */
#include "capture/custom_header.h"

#include <gtest/gtest.h>

#include "outside/hook/hook_script.h"

namespace capture {
namespace {

class CustomHeaderTest : public testing::Test {
 protected:
  // The script's log is shared by the whole process, so it is reset on both sides of each test.
  void SetUp() override { hook_script::Reset(); }
  void TearDown() override { hook_script::Reset(); }

  // What one navigation hands to the library.
  std::vector<std::string> Navigate() {
    // The log keeps growing, so its size beforehand marks where this navigation's calls begin.
    size_t before = hook_script::CallLog().size();
    ApplyCustomHeader(header_);
    // One named copy, so that both iterators below belong to the same vector.
    std::vector<std::string> log = hook_script::CallLog();
    return {log.begin() + static_cast<long>(before), log.end()};
  }

  CCustomHeader header_;
};

TEST_F(CustomHeaderTest, ANextPageHeaderIsSentOnceWithItsMode) {
  header_.SetApplyIndex(1);
  header_.SetModifyMode(2);
  header_.SetHeaderText(L"X-Test: 1");
  EXPECT_EQ(Navigate(), (std::vector<std::string>{"CancleModHttpHeader", "SetModHttpHeader(X-Test: 1,2)"}));
  EXPECT_EQ(header_.GetApplyIndex(), 0);
  EXPECT_EQ(Navigate(), std::vector<std::string>{"CancleModHttpHeader"});
}

TEST_F(CustomHeaderTest, NothingIsSentWithoutTextOrMode) {
  struct Case {
    const char* name;
    int apply;
    int mode;
    const wchar_t* text;
    int apply_after;
  };
  // All cases use the same header object, so each one sets all three of its values again.
  for (const Case& c : {Case{"every page, empty text", 2, 1, L"", 2}, Case{"every page, no mode", 2, 0, L"X: 1", 2},
                        Case{"next page, no mode", 1, 0, L"X: 1", 0}, Case{"never", 0, 1, L"X: 1", 0}}) {
    header_.SetApplyIndex(c.apply);
    header_.SetModifyMode(c.mode);
    header_.SetHeaderText(c.text);
    EXPECT_EQ(Navigate(), std::vector<std::string>{"CancleModHttpHeader"}) << c.name;
    EXPECT_EQ(header_.GetApplyIndex(), c.apply_after) << c.name;
  }
}

TEST_F(CustomHeaderTest, EveryPageHeaderKeepsApplying) {
  header_.SetApplyIndex(2);
  header_.SetModifyMode(1);
  header_.SetHeaderText(L"X-Name: \u4e2d\u6587");
  for (int page = 0; page < 2; ++page) {
    // The last call is the sending one, after the cancel; each of the two characters becomes three
    // UTF-8 bytes.
    EXPECT_EQ(Navigate().back(), "SetModHttpHeader(X-Name: \xe4\xb8\xad\xe6\x96\x87,1)");
  }
}

}  // namespace
}  // namespace capture
