#include "tools/scriptrim/minify_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <thread>

#include "testing/test_home.h"

namespace scriptrim {
namespace {

using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

TEST(MinifiedOutputPath, InsertsBeforeTheFirstDotOfTheFileName) {
  const struct {
    const char* source;
    const char* output;
  } cases[] = {
      {"/p/a.js", "/p/a_minify.js"},
      {"/p/a.min.js", "/p/a_minify.min.js"},
      {"/p/.eslintrc.js", "/p/_minify.eslintrc.js"},
      {"/p/noext", "/p/noext_minify"},
      // A dot in a folder name never moves the output out of its folder.
      {"/my.scripts/a.js", "/my.scripts/a_minify.js"},
      {"/my.scripts/run", "/my.scripts/run_minify"},
      {"", "_minify"},
  };
  for (const auto& c : cases) EXPECT_EQ(MinifiedOutputPath(c.source).string(), c.output) << c.source;
}

class MinifyFileTest : public testing::Test {
 protected:
  testing_support::TestHome home_;
  std::filesystem::path folder_ = home_.root() / "my.scripts";
};

TEST_F(MinifyFileTest, WritesTheMinifiedFileAndBothSizes) {
  const std::string source = "var a = 1;   // one\nvar b = 2;\n";
  WriteFileBytes(folder_ / "a.js", source);
  const MinifyResult result = MinifyFile(folder_ / "a.js", folder_ / "a_minify.js");
  EXPECT_EQ(result.code, 0);
  EXPECT_EQ(ReadFileBytes(folder_ / "a_minify.js"), "\r\nvar a=1;var b=2;");
  EXPECT_EQ(result.source_size, static_cast<int64_t>(source.size()));
  EXPECT_EQ(result.output_size, 18);
}

TEST_F(MinifyFileTest, ReadsCrLfAsOneLineBreakAndWritesEveryLineBreakAsCrLf) {
  const struct {
    const char* name;
    std::string source;
    std::string output;
  } cases[] = {
      {"CR LF lines", "a\r\n\r\nb\r\n", "\r\na\r\nb"},
      {"LF lines", "a\nb", "\r\na\r\nb"},
      {"lone CR is a line break", "a\rb", "\r\na\r\nb"},
      {"string continued on the next line", "s = 'abc\\\r\ndef';\r\n", "\r\ns='abc\\\r\ndef';"},
  };
  for (const auto& c : cases) {
    WriteFileBytes(folder_ / "a.js", c.source);
    EXPECT_EQ(MinifyFile(folder_ / "a.js", folder_ / "a_minify.js").code, 0) << c.name;
    EXPECT_EQ(ReadFileBytes(folder_ / "a_minify.js"), c.output) << c.name;
  }
}

TEST_F(MinifyFileTest, AnOutputLargerThanItsSourceCountsAsTheSourcesSize) {
  // The leading line break and the CR before each line break make six
  // bytes of three.
  WriteFileBytes(folder_ / "a.js", "a\nb");
  const MinifyResult result = MinifyFile(folder_ / "a.js", folder_ / "a_minify.js");
  EXPECT_EQ(result.code, 0);
  EXPECT_EQ(ReadFileBytes(folder_ / "a_minify.js").size(), 6u);
  EXPECT_EQ(result.source_size, 3);
  EXPECT_EQ(result.output_size, 3);
}

TEST_F(MinifyFileTest, FailureLeavesAnEarlierOutputAlone) {
  WriteFileBytes(folder_ / "a_minify.js", "earlier");
  const struct {
    const char* name;
    std::filesystem::path source;
    std::filesystem::path output;
  } cases[] = {
      {"open string", folder_ / "open.js", folder_ / "a_minify.js"},
      {"missing source", folder_ / "missing.js", folder_ / "a_minify.js"},
      {"folder as source", folder_, folder_ / "a_minify.js"},
      {"output folder missing", folder_ / "ok.js", folder_ / "nowhere" / "a_minify.js"},
  };
  WriteFileBytes(folder_ / "open.js", "var s = 'never closed;\n");
  WriteFileBytes(folder_ / "ok.js", "var s = 1;\n");
  for (const auto& c : cases) {
    EXPECT_EQ(MinifyFile(c.source, c.output).code, -1) << c.name;
    EXPECT_EQ(ReadFileBytes(folder_ / "a_minify.js"), "earlier") << c.name;
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_), {}), 3) << "no stray files";
}

TEST_F(MinifyFileTest, OnlyAPlainFileWithinTheSizeLimitIsRead) {
  WriteFileBytes(folder_ / "a_minify.js", "earlier");
  // All zero bytes, but not one is read: the size alone refuses it.
  const std::filesystem::path large = folder_ / "large.js";
  WriteFileBytes(large, "");
  std::filesystem::resize_file(large, kMaxScriptBytes + 1);
  EXPECT_EQ(MinifyFile(large, folder_ / "a_minify.js").code, -1);

  // A pipe is refused at once, without waiting for a writer. The writer
  // here would let a waiting read go on to an empty script.
  const std::filesystem::path pipe = folder_ / "pipe.js";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  std::thread writer([&] { close(open(pipe.c_str(), O_WRONLY | O_CLOEXEC)); });
  EXPECT_EQ(MinifyFile(pipe, folder_ / "a_minify.js").code, -1);
  // The writer waits for a reader unless the minifier's open let it go.
  const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  writer.join();
  close(reader);
  EXPECT_EQ(ReadFileBytes(folder_ / "a_minify.js"), "earlier");
}

}  // namespace
}  // namespace scriptrim
