/*
 * Checks both routes of ShowMessageBox: through an installed recorder, which must get the request
 * unchanged, and through the default service, whose answers and output are compared.
 */
#include "platform/message_box.h"

#include <gtest/gtest.h>

#include "testing/message_box_recorder.h"

namespace platform {
namespace {

TEST(MessageBox, InstalledServiceSeesTheRequestAndAnswers) {
  testing_support::MessageBoxRecorder recorder(kMessageBoxResultCancel);
  // 0x21 is kMessageBoxOkCancel | kMessageBoxIconQuestion.
  EXPECT_EQ(ShowMessageBox("数据尚未保存，是否退出？", "衡岚页面分析专家", 0x21, 7), kMessageBoxResultCancel);
  const auto boxes = recorder.boxes();
  ASSERT_EQ(boxes.size(), 1u);
  const MessageBoxRequest& box = boxes[0];
  EXPECT_EQ(box.text, "数据尚未保存，是否退出？");
  EXPECT_EQ(box.caption, "衡岚页面分析专家");
  EXPECT_EQ(box.flags, 0x21u);
  EXPECT_EQ(box.owner_window, 7u);
}

TEST(MessageBox, DefaultNeverAnswersOkToAQuestion) {
  // Puts the default in force and, through the returned null, proves that no other service was
  // still installed.
  ASSERT_EQ(InstallMessageBoxService(nullptr), nullptr);
  testing::internal::CaptureStderr();
  EXPECT_EQ(ShowMessageBox("notice", "提示", kMessageBoxIconError), kMessageBoxResultOk);
  EXPECT_EQ(ShowMessageBox("quit?", "caption", kMessageBoxOkCancel | kMessageBoxIconQuestion),
            kMessageBoxResultCancel);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "提示: notice\ncaption: quit?\n");
}

}  // namespace
}  // namespace platform
