#pragma once
// How the score charts judge a page.
//
// The page structure: each of the nine rules is checked on the elements it
// applies to (text that should be compressed, static files that should be
// cached, ...); a rule passes in the share of those elements that follow it
// (a rule that applies to none passes fully), and the structure score is
// the weighted mean of the shares, 0 to 100 points, with the rule weights.
//
// The page's performance: nine measures, each graded against its threshold
// row (grade 0 meets the best bound ... grade 4 the worst, grade 5 misses
// them all; 100, 80, 60, 40, 20 and 0 points), and the overall score is
// the weighted mean of the graded rows' points with the row weights.
// Measures the page cannot give yet (no first screen, no element) are left
// out of the mean.
//
// Plain functions; any thread.

#include <array>
#include <string>
#include <string_view>

#include "outside/plugins/page_record.h"

namespace chart {

struct RuleResult {
  int applicable = 0;  // elements the rule applies to
  int passed = 0;      // of which follow it
  double share = 1.0;  // passed / applicable; 1 when it applies to none
};

struct StructureScore {
  std::array<RuleResult, kRuleCount> rules{};
  int points = 0;  // 0..100
};

struct MeasureResult {
  bool measured = false;
  double value = 0;  // in the row's unit: KB/s, s, ms, % or points
  int grade = 5;     // 0 best .. 5 below every bound
  int points = 0;    // 100 - 20 * grade
};

struct PerformanceScore {
  std::array<MeasureResult, kMeasureCount> measures{};
  int points = 0;         // 0..100
  bool measured = false;  // at least one row was graded
};

StructureScore ScoreStructure(const PageView& page, const std::array<int, kRuleCount>& weights);
PerformanceScore ScorePerformance(const PageView& page, const ChartSettings& settings);

// The grade of a value against a row (see above).
int GradeOf(double value, const ThresholdRow& row);

// The value of a header in "Name: value" lines, compared without case; ""
// when it is missing.
std::string HeaderValue(std::string_view header_text, std::string_view name);

// Captions for the charts.
const char* RuleCaption(Rule rule);
const char* MeasureCaption(Measure measure);
const char* MeasureUnit(Measure measure);
const char* GradeCaption(int grade);

}  // namespace chart
