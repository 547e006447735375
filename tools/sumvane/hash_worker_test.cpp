/*
 * Runs the real worker thread through CDropListCtrl on files written below a temporary home. Most
 * tests drop paths, wait until the list is idle and compare a snapshot of its rows. Two tests
 * build their own list with a change callback, which lets them look at or stop the worker in the
 * middle of a file. FormatHashTime is checked directly, without a list.
 */
#include "tools/sumvane/hash_worker.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>

#include "testing/test_home.h"
#include "tools/common/md5.h"
#include "tools/common/tool_language.h"
#include "tools/common/tool_settings.h"
#include "tools/sumvane/drop_list_ctrl.h"

namespace sumvane {
namespace {

namespace fs = std::filesystem;

std::string DigestOf(const std::string& bytes) {
  char text[tools::kMd5TextSize];
  return tools::Md5String(text, bytes.data(), bytes.size());
}

// Members are destroyed in reverse order, so list_ goes before home_, whose files it hashes.
class DroppedPaths : public ::testing::Test {
 protected:
  fs::path Write(const std::string& relative, const std::string& bytes) {
    const fs::path path = root() / relative;
    testing_support::WriteFileBytes(path, bytes);
    return path;
  }
  fs::path root() const { return home_.root() / "drop"; }
  // Hashing happens on another thread, so the rows are read only after the wait; earlier they
  // could be missing or half filled.
  std::vector<HashRow> DropAndWait(const std::vector<std::string>& paths) {
    list_.OnDropFiles(paths);
    list_.state().WaitUntilIdle();
    return list_.state().Rows();
  }
  // A set drops order and duplicates. Comparing its size with the number of rows therefore shows
  // whether a path was hashed twice.
  static std::set<std::string> Paths(const std::vector<HashRow>& rows) {
    std::set<std::string> paths;
    for (const HashRow& row : rows) paths.insert(row.path);
    return paths;
  }

  testing_support::TestHome home_;
  CDropListCtrl list_;
};

TEST_F(DroppedPaths, AFileGetsARowWithNameDigestTimeAndFullPath) {
  const fs::path file = Write("a b.txt", "abc");
  const std::vector<HashRow> rows = DropAndWait({file.string()});
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].name, "a b.txt");
  EXPECT_EQ(rows[0].digest, "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(rows[0].path, file.string());
  // Holds for both forms of the time text, "< 0.001 ms" and the one with three decimals.
  EXPECT_TRUE(rows[0].time.ends_with(" ms")) << rows[0].time;
  EXPECT_TRUE(list_.state().IsStopped());  // the worker found the queue empty
}

TEST_F(DroppedPaths, AFolderIsWalkedRecursivelySkippingHiddenAndSpecialEntries) {
  Write("top.txt", "1");
  Write("sub/inner.txt", "22");
  Write("sub/deeper/last.txt", "333");
  Write("sub/.hidden.txt", "x");
  Write(".hidden/inside.txt", "x");
  fs::create_directories(root() / "empty");
  ASSERT_EQ(mkfifo((root() / "pipe").c_str(), 0600), 0);  // would block an open: must be skipped
  fs::create_directory_symlink(root(), root() / "sub" / "loop");  // must not send the walk in circles
  // A link to a file, unlike one to a folder, is followed: it gets a row under its own path with
  // the digest of its target.
  fs::create_symlink(root() / "top.txt", root() / "link.txt");

  const std::vector<HashRow> rows = DropAndWait({root().string()});
  EXPECT_EQ(Paths(rows), (std::set<std::string>{(root() / "link.txt").string(), (root() / "top.txt").string(),
                                                 (root() / "sub/inner.txt").string(),
                                                 (root() / "sub/deeper/last.txt").string()}));
  for (const HashRow& row : rows) {
    // link.txt has the content of top.txt, "1"; inner.txt holds "22", and the remaining file,
    // last.txt, "333".
    EXPECT_EQ(row.digest, DigestOf(row.name == "link.txt" ? "1" : std::string(row.name == "top.txt" ? "1"
                                                                             : row.name == "inner.txt" ? "22"
                                                                                                       : "333")))
        << row.path;
  }
}

TEST_F(DroppedPaths, NewRowsGoToTheTopInTheOrderTheFilesWereTaken) {
  const fs::path first = Write("first", "1");
  const fs::path second = Write("second", "2");
  const std::vector<HashRow> rows = DropAndWait({first.string(), second.string()});
  ASSERT_EQ(rows.size(), 2u);
  // Each new row is inserted above the others, so the file taken last is row 0.
  EXPECT_EQ(rows[0].name, "second");
  EXPECT_EQ(rows[1].name, "first");
}

TEST_F(DroppedPaths, WhatIsNeitherAReadableFileNorAFolderAddsNoRow) {
  fs::create_directories(root());
  ASSERT_EQ(mkfifo((root() / "pipe").c_str(), 0600), 0);
  // The three paths end in different places: the missing one and the pipe fail the regular file
  // test and then give an empty folder listing, while the last has no slash and is dropped before
  // either.
  const std::vector<HashRow> rows =
      DropAndWait({(root() / "missing").string(), (root() / "pipe").string(), "relative-without-slash"});
  EXPECT_TRUE(rows.empty());
}

TEST_F(DroppedPaths, TheWorkerWritesItsTextsInTheToolsLanguageWhateverTheCallersIs) {
  const fs::path file = Write("a.txt", "abc");
  const fs::path previous = fs::current_path();
  // An empty configuration gives the Chinese text, language=1 the English one.
  struct Case {
    const char* config;
    const char* calculating;
  } cases[] = {{"", "正在计算MD5码..."}, {"[general]\nlanguage=1\n", "Calculating MD5"}};
  for (const Case& c : cases) {
    testing_support::WriteFileBytes(home_.root() / "config/config.ini", c.config);
    // The settings are loaded with the working directory at the home, where the configuration file
    // was just written.
    fs::current_path(home_.root());
    tools::LoadToolSettings();
    // The window thread's language is the other one: the worker must apply
    // the tool's own.
    tools::SetThreadToolLanguage(tools::GetToolSettings().language == 0 ? tools::ToolLanguage::kEnglish
                                                                        : tools::ToolLanguage::kChinese);
    std::string first_time_text;
    // The callback needs the list's address, which exists only after construction; it is assigned
    // below, before the drop that starts the work.
    CDropListCtrl* list = nullptr;
    CDropListCtrl watched({[&] {
                             // The first notice comes when the row is inserted, while its time
                             // cell still holds the calculating text. Later notices find the
                             // string filled and leave it alone.
                             if (first_time_text.empty()) first_time_text = list->state().Rows().at(0).time;
                           },
                           {}});
    list = &watched;
    watched.OnDropFiles({file.string()});
    watched.state().WaitUntilIdle();
    EXPECT_EQ(first_time_text, c.calculating) << c.config;
  }
  // The directory is put back first, so that the settings are reloaded from there and later tests
  // do not inherit this test's language.
  fs::current_path(previous);
  tools::LoadToolSettings();
  tools::SetThreadToolLanguage(tools::ToolLanguage::kChinese);
}

TEST_F(DroppedPaths, StoppingEndsTheWalkAtTheNextEntryAndKeepsTheQueueForTheNextDrop) {
  // The names run from 100 to 119. With equal lengths they sort as text in number order, so "100"
  // is the first file hashed.
  for (int i = 0; i < 20; ++i) Write("big/" + std::to_string(100 + i), std::string(10, 'x'));
  const fs::path later = Write("later.txt", "abc");
  const fs::path last = Write("last.txt", "a");
  // Stop as soon as the first row appears, from the worker's own notice.
  CDropListCtrl* list = nullptr;
  // The same callback also fires for later changes, including those of the second drop. Without
  // the flag each would stop the worker again and the queue would never drain.
  bool stopped_once = false;
  CDropListCtrl stopping({[&] {
                            if (!stopped_once) {
                              stopped_once = true;
                              list->OnCommand(kCommandStop);
                            }
                          },
                          {}});
  list = &stopping;
  stopping.OnDropFiles({(root() / "big").string(), later.string()});
  stopping.state().WaitUntilIdle();
  std::vector<HashRow> rows = stopping.state().Rows();
  ASSERT_EQ(rows.size(), 1u);  // the file being hashed is finished, nothing after it
  EXPECT_EQ(rows[0].name, "100");
  EXPECT_FALSE(rows[0].digest.empty());
  EXPECT_TRUE(stopping.state().IsStopped());

  // The next drop hashes what was left queued first, then its own path.
  stopping.OnDropFiles({last.string()});
  stopping.state().WaitUntilIdle();
  rows = stopping.state().Rows();
  // The rows are last.txt, later.txt and the earlier "100". The other 19 files of the folder do
  // not return, because its path had already left the queue when the walk was stopped.
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].name, "last.txt");
  EXPECT_EQ(rows[1].name, "later.txt");
}

TEST_F(DroppedPaths, DropsWhileTheWorkerRunsAreEachHashedOnce) {
  std::vector<std::string> files;
  for (int i = 0; i < 60; ++i) files.push_back(Write("f" + std::to_string(i), std::to_string(i)).string());
  // Twenty drops of three files each; a drop may meet a running worker or one that has just
  // emptied the queue.
  for (size_t i = 0; i < files.size(); i += 3) list_.OnDropFiles({files[i], files[i + 1], files[i + 2]});
  list_.state().WaitUntilIdle();
  const std::vector<HashRow> rows = list_.state().Rows();
  // Both sizes are needed: one file lost and another hashed twice would still give 60 rows, but
  // only 59 distinct paths.
  EXPECT_EQ(rows.size(), files.size());
  EXPECT_EQ(Paths(rows).size(), files.size());
}

TEST(FormatHashTime, ShowsMillisecondsWithThreeDecimals) {
  struct Case {
    int64_t microseconds;
    const char* text;
  } cases[] = {
      {0, "< 0.001 ms"}, {1, "0.001  ms"}, {999, "0.999  ms"}, {1000, "1.000  ms"}, {1234567, "1234.567  ms"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatHashTime(c.microseconds), c.text) << c.microseconds;
}

}  // namespace
}  // namespace sumvane
