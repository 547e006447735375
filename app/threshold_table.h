#pragma once
// ThresholdTable: the grade thresholds of the nine page-performance
// metrics as the threshold dialog shows and edits them. Each row holds
// eight cells: the metric's name, its unit, five bounds from the best grade
// to the worst, and its weight. Bounds must stay strictly ordered along a
// row (falling where a larger value is better, rising where a smaller one
// is); the nine weights must add up to 100 before the table is stored.
//
// Cells are plain texts, shown as they are. An edit is taken only as a
// non-negative decimal number, kept in its plain decimal form, so that the
// stored rows always parse back to what was shown.
//
// Window thread only (it reads and writes the settings store).

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "capture/settings_store.h"

namespace app {

class ThresholdTable {
 public:
  static constexpr int kColumns = 8;
  static constexpr int kFirstBound = 2;
  static constexpr int kLastBound = 6;
  static constexpr int kWeight = 7;

  enum class Commit { kUnchanged, kAccepted, kNotANumber, kOutOfOrder };

  // The table as the store holds it.
  void Load(const capture::SettingsStore& store);
  // Every bound and weight back at its default.
  void SetDefaults();

  const std::string& Cell(int row, int column) const { return rows_[row][column]; }
  // Whether a cell may be edited: a bound or the weight of a row.
  static bool Editable(int row, int column);

  // Takes `text` into the cell when it is a non-negative number that keeps
  // the row's bounds strictly ordered (any such number for the weight).
  Commit CommitEdit(int row, int column, std::string_view text);

  // The sum of the nine weights.
  int64_t WeightSum() const;
  // The stored text of a row: each bound and the weight after the row's
  // direction character, as ">120>80>50>30>0>5".
  std::string ComposeRow(int row) const;
  // Writes every row to the store.
  void Save(capture::SettingsStore& store) const;

 private:
  int64_t Number(int row, int column) const;

  std::array<std::array<std::string, kColumns>, capture::kThresholdCount> rows_;
};

}  // namespace app
