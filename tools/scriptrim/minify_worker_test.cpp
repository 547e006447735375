/*
 * Runs the worker on the test's own thread, over real files in a test folder, and checks the log
 * lines and progress values it reports. The fixture queues the paths, lets the worker drain them
 * and hands back a recorder holding the reports in order. The expected lines depend on the
 * language set for the thread, so tests that compare them set it first.
 */
#include "tools/scriptrim/minify_worker.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "testing/test_home.h"
#include "tools/common/tool_language.h"

namespace scriptrim {
namespace {

namespace fs = std::filesystem;
using testing_support::WriteFileBytes;

struct Recorder : MinifyReport {
  std::vector<std::string> lines;
  std::vector<int> percents;
  void Log(std::string line) override { lines.push_back(std::move(line)); }
  void Progress(int percent) override { percents.push_back(percent); }
};

class MinifyWorkerTest : public testing::Test {
 protected:
  // The language belongs to the thread, which later tests in this program can share, so it is set
  // back here.
  ~MinifyWorkerTest() override { tools::SetThreadToolLanguage(tools::ToolLanguage::kChinese); }

  // All paths are queued before the worker starts, so it returns once the queue is empty and needs
  // no second thread.
  Recorder Run(const std::vector<fs::path>& paths) {
    tools::PathQueue queue;
    for (const fs::path& path : paths) queue.Push(path.string());
    Recorder recorder;
    MinifyWorker(queue, recorder);
    EXPECT_TRUE(queue.Empty());
    return recorder;
  }
  std::string At(const char* name) const { return (folder_ / name).string(); }

  testing_support::TestHome home_;
  fs::path folder_ = home_.root() / "scripts";
};

TEST_F(MinifyWorkerTest, LogsEachScriptInTheThreadsLanguage) {
  WriteFileBytes(folder_ / "a.min.js", "var a = 1;   // one\nvar b = 2;\n");  // 31 bytes, 18 out
  // The 18 bytes are CR LF plus two statements of 8 bytes each, which leaves 31 - 18 = 13 saved.
  const struct {
    tools::ToolLanguage language;
    std::vector<std::string> lines;
  } cases[] = {
      {tools::ToolLanguage::kEnglish,
       {"Start Conversion:" + At("a.min.js"),
        "Conversion Success!source size:31 bytes, the converted size:18 bytes, save:13 bytes",
        "Conversion is complete:" + At("a_minify.min.js"), ""}},
      {tools::ToolLanguage::kChinese,
       {"开始转换:" + At("a.min.js"), "转换成功:源大小：31 bytes,转换后大小：18 bytes,节省：13 bytes",
        "转换完毕:" + At("a_minify.min.js"), ""}},
  };
  for (const auto& c : cases) {
    tools::SetThreadToolLanguage(c.language);
    EXPECT_EQ(Run({folder_ / "a.min.js"}).lines, c.lines);
  }
}

TEST_F(MinifyWorkerTest, FailuresAreMinusOneAndAGrownScriptSavesNothing) {
  tools::SetThreadToolLanguage(tools::ToolLanguage::kEnglish);
  WriteFileBytes(folder_ / "open.js", "var s = 'never closed;\n");
  WriteFileBytes(folder_ / "blocked.js", "var s = 1;\n");
  fs::create_directories(folder_ / "blocked_minify.js");  // the result's name is taken by a folder
  // Its 3 bytes become 6, but the reported size is capped at the source's 3, so the saving is 0.
  WriteFileBytes(folder_ / "grows.js", "a\nb");
  const Recorder recorder = Run({folder_ / "missing.js", folder_ / "open.js", folder_ / "blocked.js", folder_ / "grows.js"});
  EXPECT_EQ(recorder.lines,
            (std::vector<std::string>{
                "Start Conversion:" + At("missing.js"), "Conversion failed, error code:-1", "",
                "Start Conversion:" + At("open.js"), "Conversion failed, error code:-1", "",
                "Start Conversion:" + At("blocked.js"), "Conversion failed, error code:-1", "",
                "Start Conversion:" + At("grows.js"),
                "Conversion Success!source size:3 bytes, the converted size:3 bytes, save:0 bytes",
                "Conversion is complete:" + At("grows_minify.js"), ""}));
  EXPECT_FALSE(fs::exists(folder_ / "open_minify.js"));
}

TEST_F(MinifyWorkerTest, ProgressMovesPerScriptAndEndsAtAHundred) {
  WriteFileBytes(folder_ / "a.js", "a = 1;");
  // A path queued twice is minified twice, giving 5 and 90 each time; 0 and 100 frame the run even
  // when the queue is empty.
  EXPECT_EQ(Run({folder_ / "a.js", folder_ / "a.js"}).percents, (std::vector<int>{0, 5, 90, 5, 90, 100}));
  EXPECT_EQ(Run({}).percents, (std::vector<int>{0, 100}));
}

}  // namespace
}  // namespace scriptrim
