/*
 * Runs whole batches on real files under a test home and compares the exact log lines and
 * percents. RunBatch fills a queue, calls the worker on the test's own thread and hands back what
 * the Recorder caught, so the language a test sets for its thread is the one the worker's lines
 * use. Expected sizes are measured from the files after the run, as encoded lengths are not known
 * in advance. ToKb and BatchPercent are also checked alone, with plain numbers.
 */
#include "tools/pictrim/compress_worker.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <vector>

#include "testing/test_home.h"
#include "tools/common/tool_language.h"
#include "tools/pictrim/bmp_test_files.h"
#include "tools/pictrim/jpeg_test_files.h"

namespace pictrim {
namespace {

namespace fs = std::filesystem;
using testing_support::WriteFileBytes;
using test_files::EncodeWithLibjpeg;

// Keeps lines and percents in call order. It needs no lock, because the worker is called directly
// and the lists are read after it returns.
struct Recorder : CompressReport {
  std::vector<std::string> lines;
  std::vector<int> percents;
  void Log(std::string line) override { lines.push_back(std::move(line)); }
  void Progress(int percent) override { percents.push_back(percent); }
};

// Joins the two parts as the log does, so 1034 bytes read 1.9, not 1.009. file_size throws for a
// missing file, so the file must still exist when this is called.
std::string Kb(const fs::path& path) {
  const KbFigure kb = ToKb(static_cast<int64_t>(fs::file_size(path)));
  return std::to_string(kb.whole) + "." + std::to_string(kb.thousandths);
}

class CompressWorkerTest : public testing::Test {
 protected:
  // The language belongs to the thread, which outlives the test; setting it back keeps a test's
  // English from reaching the next one.
  ~CompressWorkerTest() override { tools::SetThreadToolLanguage(tools::ToolLanguage::kChinese); }

  // Raises the total once for each path pushed, since BatchPercent compares the total with the
  // queue's size. The two checks after the run hold for every batch in these tests: total back at
  // 0, queue drained.
  Recorder RunBatch(const std::vector<fs::path>& paths, int quality) {
    CompressBatch batch;
    for (const fs::path& path : paths) {
      batch.queue.Push(path.string());
      ++batch.total;
    }
    Recorder recorder;
    CompressWorker(batch, quality, recorder);
    EXPECT_EQ(batch.total, 0);
    EXPECT_TRUE(batch.queue.Empty());
    return recorder;
  }

  // Must stay above folder_, whose initializer calls home_.root(); members are initialized in the
  // order they are declared.
  testing_support::TestHome home_;
  fs::path folder_ = home_.root() / "pics";
};

TEST(ToKb, WholeKilobytesAndThousandthsWithoutLeadingZeros) {
  const struct {
    int64_t bytes;
    // 1023 gives 999 because 1023000 / 1024 is rounded down; 1536 leaves 512, which is exactly 500
    // thousandths.
    int whole, thousandths;
  } cases[] = {{0, 0, 0}, {1023, 0, 999}, {1024, 1, 0}, {1034, 1, 9}, {1536, 1, 500}, {10 << 20, 10240, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(ToKb(c.bytes).whole, c.whole) << c.bytes;
    EXPECT_EQ(ToKb(c.bytes).thousandths, c.thousandths) << c.bytes;
  }
}

// The codec's own figures must not matter for three files: 1 of 100 still gives 33. Five queued
// against a total of 3 would be negative and is held at 0.
TEST(BatchPercent, FilesTakenForABatchTheCodecForOneFile) {
  EXPECT_EQ(BatchPercent(3, 2, 1, 100), 33);
  EXPECT_EQ(BatchPercent(3, 1, 100, 100), 66);
  EXPECT_EQ(BatchPercent(3, 0, 2, 100), 100);
  EXPECT_EQ(BatchPercent(3, 5, 2, 100), 0) << "more files chosen meanwhile";
  EXPECT_EQ(BatchPercent(1, 0, 37, 100), 37);
  EXPECT_EQ(BatchPercent(0, 0, 37, 100), 100);
}

TEST_F(CompressWorkerTest, LogsEachConversionInTheThreadsLanguage) {
  // Stored at quality 100 and re-encoded at 40, so the result is the smaller file and is kept.
  WriteFileBytes(folder_ / "a.JPG", EncodeWithLibjpeg(64, 48, 3, JCS_RGB, 100));
  // Only 54 + 8 * 48 = 438 bytes, so its JPEG may be larger; the expected saving below is
  // therefore an absolute difference.
  WriteFileBytes(folder_ / "b.bmp", test_files::MakeBmp(test_files::Layout(16, 8), [](int x, int y) {
                   return test_files::Rgb{uint8_t(x * 16), uint8_t(y * 32), 7};
                 }));
  const struct {
    tools::ToolLanguage language;
    const char* start;
    const char* success;
    const char* result;
  } cases[] = {
      {tools::ToolLanguage::kEnglish, "Start conversion --- ",
       "Successful conversion --- compression quality:40%, uncompressed size:{} KB, compressed size:{} KB, "
       "saving:{} KB",
       "Conversion path --- "},
      {tools::ToolLanguage::kChinese, "开始转换 --- ", "转换成功 --- 压缩质量：40%,压缩前大小：{} KB ,压缩后大小：{} KB,节省了：{} KB",
       "转换路径 --- "},
  };
  for (const auto& c : cases) {
    tools::SetThreadToolLanguage(c.language);
    const Recorder recorder = RunBatch({folder_ / "a.JPG", folder_ / "b.bmp"}, 40);
    const fs::path jpeg_out = folder_ / "a_imagecp.JPG", bmp_out = folder_ / "b_imgcp.jpg";
    const auto success = [&](const fs::path& source, const fs::path& output) {
      const int64_t saving = std::llabs(int64_t(fs::file_size(source)) - int64_t(fs::file_size(output)));
      const KbFigure kb = ToKb(saving);
      std::string line = c.success;
      // Each pass fills the first "{}" still left, so the figures must stand in the order of the
      // text: source, output, saving.
      for (const std::string& figure :
           {Kb(source), Kb(output), std::to_string(kb.whole) + "." + std::to_string(kb.thousandths)})
        line.replace(line.find("{}"), 2, figure);
      return line;
    };
    EXPECT_EQ(recorder.lines, (std::vector<std::string>{
                                  c.start + (folder_ / "a.JPG").string(), success(folder_ / "a.JPG", jpeg_out),
                                  c.result + jpeg_out.string(), "", c.start + (folder_ / "b.bmp").string(),
                                  success(folder_ / "b.bmp", bmp_out), c.result + bmp_out.string(), ""}));
  }
}

TEST_F(CompressWorkerTest, AGrownResultIsDeletedAndTheSourceNamed) {
  // Stored at quality 5, re-encoded at 100: the result is larger.
  WriteFileBytes(folder_ / "small.jpg", EncodeWithLibjpeg(64, 64, 3, JCS_RGB, 5));
  tools::SetThreadToolLanguage(tools::ToolLanguage::kEnglish);
  // Both sizes in the log are the source's own, and the saving is 0.0, as if nothing had been
  // converted.
  const Recorder recorder = RunBatch({folder_ / "small.jpg"}, 100);
  const std::string size = Kb(folder_ / "small.jpg");
  EXPECT_EQ(recorder.lines,
            (std::vector<std::string>{"Start conversion --- " + (folder_ / "small.jpg").string(),
                                      "Successful conversion --- compression quality:100%, uncompressed size:" + size +
                                          " KB, compressed size:" + size + " KB, saving:0.0 KB",
                                      "Conversion path --- " + (folder_ / "small.jpg").string(), ""}));
  EXPECT_FALSE(fs::exists(folder_ / "small_imagecp.jpg"));
}

TEST_F(CompressWorkerTest, EachFailureIsLoggedWithItsCode) {
  tools::SetThreadToolLanguage(tools::ToolLanguage::kEnglish);
  const std::string good = EncodeWithLibjpeg(32, 32, 3, JCS_RGB, 90);
  // Half a JPEG still starts with a valid signature, so this fails while decoding and not on
  // opening, hence a code other than the missing file's.
  WriteFileBytes(folder_ / "broken.jpg", good.substr(0, good.size() / 2));
  WriteFileBytes(folder_ / "blocked.jpg", good);
  fs::create_directories(folder_ / "blocked_imagecp.jpg");  // the result's name is taken by a folder
  WriteFileBytes(folder_ / "cmyk.jpg", EncodeWithLibjpeg(16, 16, 4, JCS_CMYK, 80));
  WriteFileBytes(folder_ / "bad.bmp", "BM not really");
  // The contents do not matter: the type comes from the name, and an unsupported file is not
  // opened.
  WriteFileBytes(folder_ / "picture.png", "png");
  WriteFileBytes(folder_ / "noextension", "x");
  const struct {
    const char* name;
    std::string line;  // the second line of the file's lines
  } cases[] = {
      {"missing.jpg", "Conversion failed --- err code:-1"},  {"broken.jpg", "Conversion failed --- err code:-2"},
      {"blocked.jpg", "Conversion failed --- err code:-3"},  {"cmyk.jpg", "Conversion failed --- err code:-4"},
      {"bad.bmp", "Conversion failed --- err code:-1"},
  };
  // One batch per file, so the lines hold just the start, the failure and the blank line; a
  // failure adds no sizes and no result path.
  for (const auto& c : cases) {
    const Recorder recorder = RunBatch({folder_ / c.name}, 75);
    EXPECT_EQ(recorder.lines, (std::vector<std::string>{"Start conversion --- " + (folder_ / c.name).string(),
                                                        c.line, ""}))
        << c.name;
  }
  const Recorder unsupported = RunBatch({folder_ / "picture.png"}, 75);
  EXPECT_EQ(unsupported.lines, (std::vector<std::string>{"the Type:png is not supported", ""}));
  EXPECT_EQ(unsupported.percents, std::vector<int>{100});
  EXPECT_TRUE(RunBatch({folder_ / "noextension"}, 75).lines.empty()) << "skipped without a word";
}

TEST_F(CompressWorkerTest, ProgressCountsFilesInABatchAndFollowsTheCodecForOne) {
  for (const char* name : {"1.jpg", "2.jpg", "3.jpg"})
    WriteFileBytes(folder_ / name, EncodeWithLibjpeg(64, 64, 3, JCS_RGB, 90));
  // After each take 2, 1 and 0 files are still queued, giving 33, 66 and 100; further codec
  // reports within a file repeat its percent and are dropped.
  EXPECT_EQ(RunBatch({folder_ / "1.jpg", folder_ / "2.jpg", folder_ / "3.jpg"}, 50).percents,
            (std::vector<int>{33, 66, 100}));
  const std::vector<int> one = RunBatch({folder_ / "1.jpg"}, 50).percents;
  // An assertion rather than an expectation, because front() and back() below need a list that is
  // not empty.
  ASSERT_GT(one.size(), 10u);
  EXPECT_EQ(one.front(), 1);
  EXPECT_EQ(one.back(), 100);
  EXPECT_TRUE(std::is_sorted(one.begin(), one.end()));
}

}  // namespace
}  // namespace pictrim
