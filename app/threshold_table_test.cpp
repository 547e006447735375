/*
 * Checks ThresholdTable on its default values: which edits are taken, what the cell holds
 * afterwards, and how rows and weights come out. No settings store or dialog is involved.
 */
#include "app/threshold_table.h"

#include <gtest/gtest.h>

namespace {

using app::ThresholdTable;
using Commit = ThresholdTable::Commit;

ThresholdTable Defaults() {
  ThresholdTable table;
  table.SetDefaults();
  return table;
}

TEST(ThresholdTable, BoundsStayStrictlyOrderedAlongTheirRowAndRefusedCellsKeepTheirText) {
  struct Case {
    int row, column;
    const char* typed;
    Commit result;
    const char* cell;  // afterwards
  };
  for (const Case& c : {
           Case{0, 3, "90", Commit::kAccepted, "90"},       // 120 > 90 > 50
           Case{0, 3, "130", Commit::kOutOfOrder, "80"},
           Case{0, 3, "120", Commit::kOutOfOrder, "80"},    // strict
           Case{0, 2, "81", Commit::kAccepted, "81"},       // first bound: only above the next
           Case{0, 6, "29", Commit::kAccepted, "29"},       // last bound: only below the previous
           Case{4, 6, "1500", Commit::kAccepted, "1500"},   // smaller is better: last bound above 350
           Case{4, 6, "300", Commit::kOutOfOrder, "1000"},
           Case{3, 2, "0", Commit::kAccepted, "0"},
           Case{0, 7, "99999", Commit::kAccepted, "99999"}, // weights meet no rule per cell
           Case{0, 3, "80", Commit::kUnchanged, "80"},      // the same text again
           Case{0, 3, "-5", Commit::kNotANumber, "80"},
           Case{0, 7, "-5", Commit::kNotANumber, "5"},
           Case{0, 7, "abc", Commit::kNotANumber, "5"},
           Case{0, 7, "", Commit::kNotANumber, "5"},
           Case{0, 3, " +60kb", Commit::kAccepted, "60"},   // kept as a plain decimal
           Case{0, 3, "%s%n%d", Commit::kNotANumber, "80"},
       }) {
    // A new table for each case keeps them independent: with 90 still in column 3 of row 0, the
    // case that puts 81 in column 2 would be refused, as 81 is not above 90.
    ThresholdTable table = Defaults();
    EXPECT_EQ(table.CommitEdit(c.row, c.column, c.typed), c.result) << c.row << "," << c.column << " " << c.typed;
    EXPECT_EQ(table.Cell(c.row, c.column), c.cell) << c.typed;
  }
}

TEST(ThresholdTable, NamesAndUnitsAreNotEditableAndShowAsTheyAre) {
  ThresholdTable table = Defaults();
  // Editable is tested before the text is parsed, so "x" gives kUnchanged here and not
  // kNotANumber.
  EXPECT_EQ(table.CommitEdit(0, 0, "x"), Commit::kUnchanged);
  EXPECT_EQ(table.CommitEdit(0, 1, "x"), Commit::kUnchanged);
  EXPECT_EQ(table.Cell(0, 0), "页面总体速度");
  EXPECT_EQ(table.Cell(7, 1), "(>)   % ");
}

TEST(ThresholdTable, RowsComposeAsPlainDecimalsAndWeightsSumWithoutWrapping) {
  ThresholdTable table = Defaults();
  EXPECT_EQ(table.ComposeRow(0), ">120>80>50>30>0>5");
  EXPECT_EQ(table.ComposeRow(3), "<1<3<4<5<8<8");
  // The default weights are 5, 5, 5, 8, 5, 6, 7, 9 and 50.
  EXPECT_EQ(table.WeightSum(), 100);
  ASSERT_EQ(table.CommitEdit(8, 7, "4294967296"), Commit::kAccepted);  // saturates, never wraps to 0
  EXPECT_EQ(table.Cell(8, 7), "4294967295");
  // The other eight weights make 50, so the sum is 4294967345; a 32-bit sum would wrap to 49.
  EXPECT_NE(table.WeightSum(), 100);
  EXPECT_EQ(table.ComposeRow(8), ">85>75>60>40>0>4294967295");
}

}  // namespace
