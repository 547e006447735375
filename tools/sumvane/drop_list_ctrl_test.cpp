/*
 * Checks the list's logic without a widget and without dropping a file: the tests insert rows and
 * write digests themselves, in the worker's place. Right-clicks and commands then go through the
 * same calls the page uses, and the results are read back from the rows, the menu and the recorded
 * changes. The label for the copy entry and the digest of typed text are checked from tables of
 * cases.
 */
#include "tools/sumvane/drop_list_ctrl.h"

#include <gtest/gtest.h>

#include "tools/common/md5.h"
#include "tools/common/tool_language.h"
#include "tools/sumvane/text_md5_page.h"

namespace sumvane {
namespace {

// Reduces a menu to its command numbers, so that order and presence can be compared without the
// labels.
std::vector<int> Commands(const std::vector<RowMenuEntry>& menu) {
  std::vector<int> commands;
  for (const RowMenuEntry& entry : menu) commands.push_back(entry.command);
  return commands;
}

TEST(CopyEntryLabel, QuotesUpToFiftyCharactersAndCutsLongerTexts) {
  const std::string fifty(50, 'a');
  // 51 characters but 53 bytes in UTF-8, as the first takes three. The cut at 50 keeps it and 49
  // of the letters.
  const std::string chinese_51 = std::string("文").append(50, 'b');
  struct Case {
    std::string cell;
    std::string label;
  } cases[] = {
      {"", "Copy \"\""},
      {fifty, "Copy \"" + fifty + "\""},
      {fifty + "z", "Copy \"" + fifty + "...\""},
      // Counted in characters: a Chinese character is one, never cut apart.
      {chinese_51, "Copy \"文" + std::string(49, 'b') + "...\""},
  };
  for (const Case& c : cases) EXPECT_EQ(CopyEntryLabel(c.cell), c.label) << c.cell;
}

TEST(CDropListCtrl, TheRowMenuOffersStopOnlyUntilTheWorkerStoppedOrFinished) {
  std::string copied;
  // The empty first hook is allowed: a change to the rows is then recorded without a notice.
  CDropListCtrl list({{}, [&](const std::string& text) { copied = text; }});
  const uint64_t row = list.state().InsertRow("name.txt", "/x/name.txt", "1.000  ms");
  list.state().SetRowDigest(row, "900150983cd24fb0d6963f7d28e17f72");

  list.OnRightClick(row, 1);
  EXPECT_EQ(Commands(list.RowMenu()),
            (std::vector<int>{kCommandStop, kCommandCopy, kCommandDeleteRow, kCommandDeleteAll}));
  EXPECT_EQ(list.RowMenu()[1].label, "Copy \"900150983cd24fb0d6963f7d28e17f72\"");
  EXPECT_EQ(list.RowMenu()[0].label, "停止计算MD5码");

  list.OnCommand(kCommandStop);
  EXPECT_EQ(Commands(list.RowMenu()), (std::vector<int>{kCommandCopy, kCommandDeleteRow, kCommandDeleteAll}));

  // The copy command uses the last click, so moving to column 3 makes it copy the path and not the
  // digest.
  list.OnRightClick(row, 3);
  list.OnCommand(kCommandCopy);
  EXPECT_EQ(copied, "/x/name.txt");
}

TEST(CDropListCtrl, DeletingRowsLeavesTheWorkersCellsForTheirOwnRows) {
  CDropListCtrl list;
  DropListState& state = list.state();
  const uint64_t first = state.InsertRow("first", "/first", "");
  const uint64_t second = state.InsertRow("second", "/second", "");
  const uint64_t third = state.InsertRow("third", "/third", "");

  list.OnRightClick(second, 0);
  list.OnCommand(kCommandDeleteRow);
  state.SetRowDigest(second, "lost");  // the row is gone: nothing to write
  state.SetRowDigest(first, "d1");
  state.SetRowTime(third, "t3");
  const std::vector<HashRow> rows = state.Rows();
  ASSERT_EQ(rows.size(), 2u);
  // New rows go on top, so with the second one deleted the third stands before the first.
  EXPECT_EQ(rows[0].name, "third");
  EXPECT_EQ(rows[0].time, "t3");
  EXPECT_EQ(rows[1].name, "first");
  EXPECT_EQ(rows[1].digest, "d1");

  list.OnCommand(kCommandDeleteAll);
  EXPECT_TRUE(state.Rows().empty());
  // Seven changes are waiting: three inserts, one removal, two updates and the clearing. The write
  // to the deleted row recorded none.
  const std::vector<RowChange> changes = state.TakeChanges();
  ASSERT_FALSE(changes.empty());
  EXPECT_EQ(changes.back().kind, RowChange::kCleared);
  // Taking the changes empties the record, so none is applied twice.
  EXPECT_TRUE(state.TakeChanges().empty());
}

TEST(TypedTextDigest, HashesTheTextAsTypedAsMd5sumDoes) {
  // The cases cover a line break inside, a blank line with a line break at the end, and characters
  // of several bytes. Adding, dropping or converting a single byte would change the digest.
  struct Case {
    const char* typed;
    const char* digest;  // md5sum of the same bytes in a file
  } cases[] = {
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"two\nlines", "4133359cfba1255baeb0512525a1955b"},
      {"a\n\nb\n", "3b89023ba6b3412d0f14ed0ae351b868"},
      {"中文", "a7bac2239fcdcb3a067903d8077c4a07"},
  };
  for (const Case& c : cases) EXPECT_EQ(TypedTextDigest(c.typed), c.digest) << c.typed;
}

}  // namespace
}  // namespace sumvane
