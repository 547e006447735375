// Scorecard: the page-structure score from the nine rule weights, each
// rule's share of elements that follow it, and the scores the host relays.
// The score is reported to the host at document complete and again at the
// page's end when it changed.

#include <algorithm>
#include <atomic>
#include <cmath>

#include "outside/plugins/chart_score.h"
#include "outside/plugins/plugin_entry.h"
#include "outside/plugins/score_drawing.h"

namespace chart {

namespace {

constexpr int kMargin = 12;

class Scorecard : public ChartPlugin {
 public:
  Scorecard() : ChartPlugin("Scorecard", "页面评分") {}

 protected:
  int ContentHeight(const PageView& /*page*/) const override { return 60 + kRuleCount * 30 + 56; }
  int ContentWidth(const PageView& /*page*/) const override { return 640; }

  // Waits until there are elements and the document is complete or the page has ended, so no score
  // goes out for a page still loading. The exchange stores the new score before ReportScore runs,
  // so a change notice that arrives as a result finds the same value and does not report again.
  void PageChanged(const PageView& page) override {
    if (page.elements.empty() || (page.milestones.document_complete <= 0 && !page.ended)) return;
    const int points = ScoreStructure(page, page.settings.rule_weights).points;
    // Once per page and score: the relay comes back to every plug-in.
    if (reported_.exchange(points) != points) ReportScore(points);
  }

  // With -1 in place, the next page reports its score even when it equals the previous page's.
  void PageCleared() override { reported_ = -1; }

  void Draw(cairo_t* cr, const PageView& page, int width, int height) override {
    FillBackground(cr, width, height);
    DrawTitle(cr, "页面结构评分", "九条规则按权重加权", kMargin, 8);
    const StructureScore score = ScoreStructure(page, page.settings.rule_weights);
    // Without elements the gauge and the rules show that there is no data instead of a computed
    // score.
    const bool measured = !page.elements.empty();
    const int grade = GradeOf(score.points, page.settings.rows[kPageStruct]);
    DrawScoreGauge(cr, kMargin + 100, 150, 72, score.points, grade, measured);
    const double left = kMargin + 220, right = width - kMargin;
    int weights = 0;
    // Negative weights count as 0, here and in DrawRule, so the points shown per rule rest on the
    // same sum.
    for (int weight : page.settings.rule_weights) weights += std::max(weight, 0);
    for (int rule = 0; rule < kRuleCount; ++rule)
      DrawRule(cr, static_cast<Rule>(rule), score.rules[rule], page.settings.rule_weights[rule], weights,
               measured, left, right, 44 + rule * 30);
    DrawRelayedScores(cr, kMargin, 44 + kRuleCount * 30 + 14, width - 2 * kMargin, page.scores);
  }

 private:
  // Draws one line: caption, weight, bar and result. Without measurements it stops after the empty
  // bar, so the layout is the same before and after data arrives.
  static void DrawRule(cairo_t* cr, Rule rule, const RuleResult& result, int weight, int weights,
                       bool measured, double left, double right, double y) {
    DrawText(cr, RuleCaption(rule), left, y + 4, {.size = 9, .max_width = 110});
    DrawText(cr, "权重 " + std::to_string(weight), left + 116, y + 5, {.size = 8, .color = kMutedInk});
    // At a width of 640, left is 232 and right is 628, so the bar starts at 412 and gets 628 - 412
    // - 150 = 66 pixels. The 150 are for the result text; the minimum of 40 keeps the bar visible
    // in narrower areas.
    const double bar_left = left + 180, bar_width = std::max(40.0, right - bar_left - 150);
    FillRect(cr, bar_left, y + 6, bar_width, 14, kGrid);
    if (!measured) return;
    // The limits are inclusive: a share of exactly 0.8 gives grade 1, and anything below 0.4 gives
    // 4.
    const int grade = result.share >= 0.95  ? 0
                      : result.share >= 0.8 ? 1
                      : result.share >= 0.6 ? 2
                      : result.share >= 0.4 ? 3
                                            : 4;
    FillRect(cr, bar_left, y + 6, bar_width * result.share, 14, GradeColor(grade));
    // The rule's part of 100 points: weight 20 out of 100 at a share of 0.5 earns 10.0. The test
    // avoids dividing by zero when no weight is positive.
    const double earned = weights > 0 ? 100.0 * std::max(weight, 0) * result.share / weights : 0;
    char text[64];
    std::snprintf(text, sizeof text, "%d/%d 通过  %.1f 分", result.passed, result.applicable, earned);
    // A rule that applies to no element shows as not applicable instead of as 0/0.
    DrawText(cr, result.applicable > 0 ? text : "不适用", bar_left + bar_width + 8, y + 5,
             {.size = 8, .color = kMutedInk});
  }

  std::atomic<int> reported_{-1};
};

}  // namespace

}  // namespace chart

CHART_PLUGIN_ENTRY(chart::Scorecard)
