// Verdictgraph: the page's nine measures graded against the threshold rows
// of the settings, the weighted overall score (reported to the host at
// document complete and at the page's end when it changed) and the scores
// the host relays.

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "outside/plugins/chart_score.h"
#include "outside/plugins/plugin_entry.h"
#include "outside/plugins/score_drawing.h"

namespace chart {

namespace {

constexpr int kMargin = 12;
constexpr int kRowHeight = 32;
constexpr int kTop = 44;

// PageChanged and Draw each work the score out afresh from the page, so the only state kept
// between calls is the last reported score.
class Verdictgraph : public ChartPlugin {
 public:
  Verdictgraph() : ChartPlugin("Verdictgraph", "性能评价") {}

 protected:
  // With nine measures this is 44 + 9 * 32 + 50 = 382; the last 50 hold the relayed scores, which
  // Draw starts 12 below the rows.
  int ContentHeight(const PageView& /*page*/) const override {
    return kTop + kMeasureCount * kRowHeight + 50;
  }
  int ContentWidth(const PageView& /*page*/) const override { return 760; }

  // Back to the starting value, so that a page scoring 80 is reported even when the page before it
  // scored 80 too.
  void PageCleared() override { reported_ = -1; }

  void PageChanged(const PageView& page) override {
    // No score goes out while the page is still loading; a page that ended without reaching
    // document complete is scored all the same.
    if (page.milestones.document_complete <= 0 && !page.ended) return;
    const PerformanceScore score = ScorePerformance(page, page.settings);
    if (!score.measured) return;
    // exchange stores the new points and returns the old ones in one step, so two calls with the
    // same points cannot both report them. Scores of 80, 80 and 85 lead to two reports, 80 and 85.
    if (reported_.exchange(score.points) != score.points) ReportScore(score.points);
  }

  void Draw(cairo_t* cr, const PageView& page, int width, int height) override {
    FillBackground(cr, width, height);
    DrawTitle(cr, "性能评价", "九项指标按阈值表分级、按权重加权", kMargin, 8);
    const PerformanceScore score = ScorePerformance(page, page.settings);
    DrawScoreGauge(cr, kMargin + 100, 150, 72, score.points,
                   GradeOf(score.points, {'>', {90, 75, 60, 40, 0}, 0}), score.measured);
    const double left = kMargin + 220;
    for (int measure = 0; measure < kMeasureCount; ++measure)
      DrawMeasure(cr, static_cast<Measure>(measure), score.measures[measure], page.settings.rows[measure],
                  left, width - kMargin, kTop + measure * kRowHeight);
    DrawRelayedScores(cr, kMargin, kTop + kMeasureCount * kRowHeight + 12, width - 2 * kMargin, page.scores);
  }

 private:
  static void DrawMeasure(cairo_t* cr, Measure measure, const MeasureResult& result, const ThresholdRow& row,
                          double left, double right, double y) {
    DrawText(cr, MeasureCaption(measure), left, y + 2, {.size = 9, .max_width = 116});
    char value[48];
    // Values below 10 get two decimals and the others none: 3.456 shows as 3.46 and 12.6 as 13.
    if (result.measured)
      std::snprintf(value, sizeof value, "%.*f %s", result.value < 10 ? 2 : 0, result.value,
                    MeasureUnit(measure));
    else
      std::snprintf(value, sizeof value, "未测");
    DrawText(cr, value, left + 200, y + 2, {.size = 9, .align = Align::kRight, .bold = true});
    // The row's grades as five coloured steps with their bounds, and a
    // marker on the step the value reached.
    const double scale_left = left + 212, step = std::max(30.0, (right - scale_left - 110) / 6);
    // Grades 0 to 4 each have a bound; grade 5 is the rest and has none to read from the row.
    for (int grade = 0; grade < 6; ++grade) {
      const double x = scale_left + grade * step;
      FillRect(cr, x + 1, y + 4, step - 2, 10, GradeColor(grade),
               result.measured && result.grade == grade ? 1.0 : 0.28);
      const std::string bound =
          grade < 5 ? std::string(row.direction == '<' ? "≤" : "≥") + std::to_string(row.bounds[grade])
                    : "其余";
      DrawText(cr, bound, x + step / 2, y + 15, {.size = 7, .color = kMutedInk, .align = Align::kCenter});
    }
    if (result.measured) {
      // The half step centres the marker: grade 2 with steps of 32.3 puts it about 80.8 right of
      // scale_left.
      const double mx = scale_left + (result.grade + 0.5) * step;
      SetColor(cr, kInk);
      cairo_move_to(cr, mx - 5, y - 2);
      cairo_line_to(cr, mx + 5, y - 2);
      cairo_line_to(cr, mx, y + 4);
      cairo_close_path(cr);
      cairo_fill(cr);
    }
    const double tail = scale_left + 6 * step + 10;
    DrawText(cr, result.measured ? GradeCaption(result.grade) : "--", tail, y + 2,
             {.size = 9, .color = result.measured ? GradeColor(result.grade) : kMutedInk, .bold = true});
    DrawText(cr, "权重 " + std::to_string(row.weight), tail + 48, y + 3, {.size = 8, .color = kMutedInk});
  }

  std::atomic<int> reported_{-1};
};

}  // namespace

}  // namespace chart

CHART_PLUGIN_ENTRY(chart::Verdictgraph)
