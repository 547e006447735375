/*
 * Checks the per-thread language, mnemonic conversion, formatting and the path queue without
 * opening a window. The queue test runs one producer against one consumer, so both order and
 * completeness can be checked.
 */
#include "tools/common/tool_language.h"

#include <gtest/gtest.h>

#include <thread>

#include "tools/common/path_queue.h"

namespace tools {
namespace {

constexpr ToolString kTable[] = {{101, "About Sumvane 2.0(&A)...", "关于衡岚Md5计算工具2.0(&A)..."},
                                 {104, "Calculate md5 code fails", "计算md5码失败"}};

TEST(ToolLanguage, IsAPropertyOfEachThread) {
  SetThreadToolLanguage(ToolLanguage::kEnglish);
  std::string on_fresh_thread;
  // Joined at once, so the string is complete before it is read below.
  std::thread([&] { on_fresh_thread = LoadToolString(kTable, 104); }).join();
  EXPECT_EQ(LoadToolString(kTable, 104), "Calculate md5 code fails");
  EXPECT_EQ(on_fresh_thread, "计算md5码失败");  // a thread that applied nothing loads Chinese
  EXPECT_EQ(LoadToolString(kTable, 999), "");
  // The main thread's language outlives this test, so the default is put back.
  SetThreadToolLanguage(ToolLanguage::kChinese);
}

TEST(ToGtkMnemonic, TurnsTheAmpersandMarkerIntoAnUnderscore) {
  struct Case {
    const char* windows;
    const char* gtk;
  } cases[] = {
      {"About Sumvane 2.0(&A)...", "About Sumvane 2.0(_A)..."},
      {"a_b && c", "a__b & c"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ToGtkMnemonic(c.windows), c.gtk) << c.windows;
}

TEST(FormatToolText, FillsPrintfPatterns) {
  EXPECT_EQ(FormatToolText("%d.%03d  ms", 12, 7), "12.007  ms");
  // Six characters before the inserted text and one quote after it give 300 + 7 = 307.
  EXPECT_EQ(FormatToolText("Copy \"%s\"", std::string(300, 'x').c_str()).size(), 307u);
}

TEST(PathQueue, HandsOutPathsOldestFirstToOneTakerEach) {
  PathQueue queue;
  constexpr int kCount = 2000;
  std::thread filler([&] {
    for (int i = 0; i < kCount; ++i) queue.Push(std::to_string(i));
  });
  std::vector<std::string> taken;
  // Polls while the filler is still pushing; an empty queue just means another try. The loop ends
  // after 2000 paths, so a lost path would keep it from ending.
  while (taken.size() < kCount) {
    if (auto path = queue.Pop()) taken.push_back(*path);
  }
  filler.join();
  for (int i = 0; i < kCount; ++i) ASSERT_EQ(taken[i], std::to_string(i));
  EXPECT_TRUE(queue.Empty());
  EXPECT_EQ(queue.Pop(), std::nullopt);
}

}  // namespace
}  // namespace tools
