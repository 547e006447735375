/*
 * Checks the scoring functions from the bottom up: grading one value, reading one header, then the
 * structure and performance scores of the fixture's sample page. The expected numbers are worked
 * out by hand from that page and the default settings, so changing either moves them. They also
 * build on each other: the structure points expected in one test are an input to the performance
 * tests.
 */
#include "outside/plugins/chart_score.h"

#include <gtest/gtest.h>

#include "outside/plugins/chart_fixture.h"

namespace chart {
namespace {

using chart_test::SiteView;

// Bounds go from best to worst, as GradeOf expects. The default weight has no effect where only
// grades are checked.
ThresholdRow Row(char direction, std::array<uint32_t, 5> bounds, uint32_t weight = 5) {
  return {direction, bounds, weight};
}

TEST(GradeTest, ValuesAreGradedAgainstTheRowInItsDirection) {
  const ThresholdRow faster = Row('>', {120, 80, 50, 30, 0});
  const ThresholdRow slower = Row('<', {80, 120, 200, 350, 1000});
  struct Case {
    double value;
    const ThresholdRow& row;
    int grade;
  };
  // 120 and 80 sit exactly on a first bound and show that bounds are inclusive. With a last bound
  // of 0, a '>' row gives 5 the grade 4, so no value from zero up can fall to grade 5 there; 1001
  // in the '<' row passes its last bound of 1000 and does.
  const Case cases[] = {{130, faster, 0}, {120, faster, 0}, {100, faster, 1}, {50, faster, 2},
                        {31, faster, 3},  {5, faster, 4},   {50, slower, 0},  {80, slower, 0},
                        {100, slower, 1}, {999, slower, 4}, {1001, slower, 5}};
  for (const Case& c : cases) EXPECT_EQ(GradeOf(c.value, c.row), c.grade) << c.value << c.row.direction;
}

TEST(HeaderValueTest, NamesCompareWithoutCaseAndValuesAreTrimmed) {
  // The status line has no colon and must be skipped, the gzip value has blanks on both sides plus
  // a carriage return, and the ETag value contains a colon that must survive the split.
  const std::string header = "HTTP/1.1 200 OK\r\ncontent-encoding:  gzip \r\nETag: \"a:b\"\r\n";
  EXPECT_EQ(HeaderValue(header, "Content-Encoding"), "gzip");
  EXPECT_EQ(HeaderValue(header, "etag"), "\"a:b\"");
  EXPECT_EQ(HeaderValue(header, "Expires"), "");
  EXPECT_EQ(HeaderValue("", "ETag"), "");
}

TEST(StructureScoreTest, EachRuleCountsTheElementsItAppliesTo) {
  const PageView page = SiteView(DefaultChartSettings());
  const StructureScore score = ScoreStructure(page, DefaultChartSettings().rule_weights);
  struct Case {
    Rule rule;
    int passed, applicable;
  };
  const Case cases[] = {
      {kKeepAlive, 10, 11},                     // missing.gif closes its connection
      {kGzipText, 3, 6},                        // json, stats.js and frame.html come uncompressed
      {kCompressImage, 3, 4},                   // banner.jpg is 180 KB
      {kCacheStatic, 5, 8},                     // banner.jpg, missing.gif and stats.js carry no lifetime
      {kCombineJsCss, 3, 3},                    // two scripts and one style sheet are within bounds
      {kMinifyJs, 1, 2},                        // stats.js is neither minified nor compressed
      {kCookies, 7, 8},                         // site.css is sent with a cookie
      {kNoEtags, 7, 11},      {kUseCdn, 4, 8},  // four static files come from the page's own host
  };
  for (const Case& c : cases) {
    EXPECT_EQ(score.rules[c.rule].passed, c.passed) << RuleKey(c.rule);
    EXPECT_EQ(score.rules[c.rule].applicable, c.applicable) << RuleKey(c.rule);
  }
  // Depends on the default rule weights as well as the counts above. The same 66 is expected as
  // the page structure value in the performance test, so the two must change together.
  EXPECT_EQ(score.points, 66);
}

TEST(StructureScoreTest, TheWeightsDecideWhatCounts) {
  const PageView page = SiteView(DefaultChartSettings());
  // Starts from all zeros so that only the rules switched on below count.
  std::array<int, kRuleCount> weights{};
  weights[kCombineJsCss] = 1;
  EXPECT_EQ(ScoreStructure(page, weights).points, 100);
  weights[kGzipText] = 1;
  // Combining has share 3/3 and compression 3/6, so equal weights give (1 + 0.5) / 2 = 75.
  EXPECT_EQ(ScoreStructure(page, weights).points, 75);
  EXPECT_EQ(ScoreStructure(page, {}).points, 0) << "no weight at all scores nothing";
  EXPECT_EQ(ScoreStructure(PageView{}, DefaultChartSettings().rule_weights).points, 100)
      << "rules that apply to nothing pass";
}

TEST(PerformanceScoreTest, TheNineMeasuresAreGradedAndWeighted) {
  const ChartSettings settings = DefaultChartSettings();
  const PerformanceScore score = ScorePerformance(SiteView(settings), settings);
  struct Case {
    Measure measure;
    double value;
    int grade;
  };
  // The divisors show which elements enter an average: 7 of the 11 have a connect phase, but all
  // 11 count for the response time. The base document's 92.6 KB/s gets grade 2 and so 60 points.
  const Case cases[] = {
      {kDownloadSpeed, 327800 / 1024.0 / 1.730, 0},  // all bytes by the last end
      {kBaseDocSpeed, 24000 / 1024.0 / 0.253, 2},    // the document: 24000 B in 253 ms
      {kPaintSpeed, 38000 / 1024.0 / 0.420, 1},      // what finished before start render
      {kFirstScreenTime, 0.65, 0},
      {kAverageDns, 20, 0},
      {kAverageConnect, 191 / 7.0, 0},
      {kAverageRespond, 805 / 11.0, 0},
      {kRightElements, 100 * 10 / 11.0, 3},  // the 404
      {kPageStruct, 66, 2},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(score.measures[c.measure].measured) << MeasureKey(c.measure);
    // The measures are unrounded fractions, such as 191 / 7 = 27.2857, so they are compared with a
    // tolerance.
    EXPECT_NEAR(score.measures[c.measure].value, c.value, 0.01) << MeasureKey(c.measure);
    EXPECT_EQ(score.measures[c.measure].grade, c.grade) << MeasureKey(c.measure);
  }
  // 100*5 + 60*5 + 80*5 + 100*8 + 100*5 + 100*6 + 100*7 + 40*9 + 60*50 over 100.
  EXPECT_EQ(score.points, 72);
}

TEST(PerformanceScoreTest, WhatThePageCannotTellIsLeftOut) {
  const ChartSettings settings = DefaultChartSettings();
  PageView page = SiteView(settings);
  // Zero stands for a milestone that was not reached. Document complete is left alone, so the
  // download speed keeps its value and only two rows drop out.
  page.milestones.first_screen = 0;
  page.milestones.start_render = 0;
  const PerformanceScore score = ScorePerformance(page, settings);
  EXPECT_FALSE(score.measures[kFirstScreenTime].measured);
  EXPECT_FALSE(score.measures[kPaintSpeed].measured);
  // (7160 - 100*8 - 80*5) / (100 - 8 - 5) = 68.5
  EXPECT_EQ(score.points, 69);

  // With neither elements nor milestones nothing is recorded, not even the structure points,
  // although ScoreStructure alone gives such a page 100.
  const PerformanceScore empty = ScorePerformance(PageView{}, settings);
  EXPECT_FALSE(empty.measured);
  EXPECT_EQ(empty.points, 0);
}

TEST(PerformanceScoreTest, RowsFromTheSettingsChangeTheVerdict) {
  ChartSettings settings = DefaultChartSettings();
  // Weight 0 takes the structure row out of both the sum and the divisor, which falls from 100 to
  // 50.
  settings.rows[kPageStruct].weight = 0;
  // 10 right elements of 11 are 90.9 %, which now meets the first bound of 90; the default row
  // gave grade 3. The sum is 4700, and 4700 / 50 = 94.
  settings.rows[kRightElements] = Row('>', {90, 80, 70, 60, 0}, 9);
  const PerformanceScore score = ScorePerformance(SiteView(settings), settings);
  EXPECT_EQ(score.measures[kRightElements].grade, 0);
  // (100*5 + 60*5 + 80*5 + 100*8 + 100*5 + 100*6 + 100*7 + 100*9) / 50
  EXPECT_EQ(score.points, 94);
}

}  // namespace
}  // namespace chart
