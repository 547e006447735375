/*
 * Draws the parts shared by the score charts with cairo and the common text helpers. The gauge
 * strokes a grey track, lays the coloured part over it and then writes the texts; the relayed
 * scores are laid out from left to right, each placed by the width already used.
 */
#include "outside/plugins/score_drawing.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "outside/plugins/chart_score.h"

namespace chart {

void DrawScoreGauge(cairo_t* cr, double cx, double cy, double radius, int points, int grade, bool measured) {
  // Cairo's angles grow clockwise on a downward y axis, so the ring runs from lower left over the
  // top to lower right and leaves a quarter open below. 50 points end at 1.5 pi, the top.
  const double start = 0.75 * M_PI, sweep = 1.5 * M_PI;
  cairo_save(cr);
  cairo_set_line_width(cr, radius * 0.22);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  SetColor(cr, kGrid);
  cairo_new_path(cr);  // no line from wherever the last text ended
  cairo_arc(cr, cx, cy, radius, start, start + sweep);
  cairo_stroke(cr);
  // With round caps even an arc of no length would leave a dot, so zero points draw nothing over
  // the track.
  if (measured && points > 0) {
    SetColor(cr, GradeColor(grade));
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, radius, start, start + sweep * std::clamp(points, 0, 100) / 100.0);
    cairo_stroke(cr);
  }
  cairo_restore(cr);
  DrawText(cr, measured ? std::to_string(points) : "--", cx, cy - radius * 0.42,
           {.size = radius * 0.36,
            .color = measured ? GradeColor(grade) : kMutedInk,
            .align = Align::kCenter,
            .bold = true});
  DrawText(cr, measured ? std::string("分 · ") + GradeCaption(grade) : "尚无数据", cx, cy + radius * 0.2,
           {.size = 10, .color = kMutedInk, .align = Align::kCenter});
}

void DrawRelayedScores(cairo_t* cr, double x, double y, double max_width, const std::vector<int>& scores) {
  int used = DrawText(cr, "收到的评分：", x, y + 2, {.size = 8.5, .color = kMutedInk});
  if (scores.empty()) {
    DrawText(cr, "无", x + used + 4, y + 2, {.size = 8.5, .color = kMutedInk});
    return;
  }
  double cx = x + used + 6;
  // Keeps the last twelve: of 15 scores the first 3 are skipped.
  const size_t first = scores.size() > 12 ? scores.size() - 12 : 0;
  for (size_t i = first; i < scores.size() && cx + 40 < x + max_width; ++i) {
    FillRect(cr, cx, y, 36, 20, SeriesColor(0), 0.15);
    DrawText(cr, std::to_string(scores[i]), cx + 18, y + 2,
             {.size = 9, .color = kInk, .align = Align::kCenter, .bold = true});
    cx += 42;
  }
}

}  // namespace chart
