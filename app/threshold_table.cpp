/*
 * Keeps the threshold table as cell texts and checks each edit before it changes a cell. Load or
 * SetDefaults must fill the cells first, since an empty cell reads as -1. CommitEdit then takes
 * one edit at a time and compares it with neighbours parsed afresh from their texts, and Save
 * turns each row into the string the store takes. Save does not look at the sum of the weights, so
 * that check is the caller's, through WeightSum.
 */
#include "app/threshold_table.h"

#include <cctype>

#include "platform/text.h"

namespace app {

namespace {

struct RowSpec {
  const char* name;
  const char* unit;
  bool larger_is_better;
  std::array<uint32_t, 6> defaults;  // five bounds, then the weight
};

constexpr std::array<RowSpec, capture::kThresholdCount> kRows = {{
    {"页面总体速度", "(>) KB/s", true, {120, 80, 50, 30, 0, 5}},
    {"基础文档速度", "(>) KB/s", true, {180, 120, 80, 50, 0, 5}},
    {"页面渲染速度", "(>) KB/s", true, {110, 70, 50, 30, 0, 5}},
    {"页面首屏耗时", "(<) (s) ", false, {1, 3, 4, 5, 8, 8}},
    {"平均DNS耗时", "(<) (ms)", false, {80, 120, 200, 350, 1000, 5}},
    {"平均建连耗时", "(<) (ms)", false, {50, 80, 150, 300, 1000, 6}},
    {"平均响应耗时", "(<) (ms)", false, {150, 300, 500, 700, 1000, 7}},
    {"正确元素比例", "(>)   % ", true, {100, 98, 95, 90, 0, 9}},
    {"页面结构得分", "(>) point", true, {85, 75, 60, 40, 0, 50}},
}};

// A plain non-negative decimal: optional white space and "+", then digits;
// anything after the digits is dropped. Returns -1 without digits or with
// a minus sign.
int64_t ReadNonNegative(std::string_view text) {
  // The unsigned char casts matter for non-ASCII text: isspace and isdigit are undefined for a
  // negative char.
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  if (i < text.size() && text[i] == '-') return -1;
  if (i < text.size() && text[i] == '+') ++i;
  if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i]))) return -1;
  size_t consumed = 0;
  return platform::ParseUnsigned32(text.substr(i), &consumed);
}

}  // namespace

void ThresholdTable::Load(const capture::SettingsStore& store) {
  for (size_t r = 0; r < rows_.size(); ++r) {
    rows_[r][0] = kRows[r].name;
    rows_[r][1] = kRows[r].unit;
    const capture::ThresholdRow& stored = store.thresholds[r];
    // Columns 2 to 7 take values 0 to 5, so the weight in column 7 is value 5.
    for (int c = kFirstBound; c <= kWeight; ++c) rows_[r][c] = std::to_string(stored.values[c - kFirstBound]);
  }
}

void ThresholdTable::SetDefaults() {
  for (size_t r = 0; r < rows_.size(); ++r) {
    rows_[r][0] = kRows[r].name;
    rows_[r][1] = kRows[r].unit;
    for (int c = kFirstBound; c <= kWeight; ++c) rows_[r][c] = std::to_string(kRows[r].defaults[c - kFirstBound]);
  }
}

bool ThresholdTable::Editable(int row, int column) {
  return row >= 0 && row < static_cast<int>(capture::kThresholdCount) && column >= kFirstBound && column <= kWeight;
}

int64_t ThresholdTable::Number(int row, int column) const { return ReadNonNegative(rows_[row][column]); }

ThresholdTable::Commit ThresholdTable::CommitEdit(int row, int column, std::string_view text) {
  // The texts themselves are compared: "080" typed over "80" does not count as unchanged, but is
  // parsed and accepted as "80".
  if (!Editable(row, column) || text == rows_[row][column]) return Commit::kUnchanged;
  const int64_t v = ReadNonNegative(text);
  if (v < 0) return Commit::kNotANumber;
  if (column != kWeight) {
    // "Better" lies towards the first bound: larger, or smaller, by the row.
    const bool larger = kRows[row].larger_is_better;
    auto better = [larger](int64_t a, int64_t b) { return larger ? a > b : a < b; };
    // A bound is checked against its direct neighbours. With row 0 at 120, 80, 50, typing 90 over
    // the 80 passes 120 > 90 and 90 > 50, while 120 fails the first test. The first bound has the
    // unit to its left and the last has the weight to its right, so those sides are skipped.
    if (column > kFirstBound && !better(Number(row, column - 1), v)) return Commit::kOutOfOrder;
    if (column < kLastBound && !better(v, Number(row, column + 1))) return Commit::kOutOfOrder;
  }
  rows_[row][column] = std::to_string(v);
  return Commit::kAccepted;
}

int64_t ThresholdTable::WeightSum() const {
  // Nine values of at most 4294967295 fit easily in 64 bits, so a huge weight cannot wrap the sum
  // round to 100.
  int64_t sum = 0;
  for (size_t r = 0; r < rows_.size(); ++r) sum += ReadNonNegative(rows_[r][kWeight]);
  return sum;
}

std::string ThresholdTable::ComposeRow(int row) const {
  const char direction = kRows[row].larger_is_better ? '>' : '<';
  std::string text;
  for (int c = kFirstBound; c <= kWeight; ++c) {
    text += direction;
    text += std::to_string(Number(row, c));
  }
  return text;
}

void ThresholdTable::Save(capture::SettingsStore& store) const {
  for (size_t r = 0; r < rows_.size(); ++r) {
    store.SetThresholdRow(static_cast<capture::Threshold>(r), ComposeRow(static_cast<int>(r)));
  }
}

}  // namespace app
