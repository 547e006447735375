#pragma once
// Pieces the two score charts share: the round gauge of a score and the
// row of scores the host relayed.

#include <cairo.h>

#include <vector>

#include "outside/plugins/chart_drawing.h"

namespace chart {

// A ring around (cx, cy) filled to points/100 in the grade's colour, the
// points in its middle and the grade's caption below them.
void DrawScoreGauge(cairo_t* cr, double cx, double cy, double radius, int points, int grade, bool measured);

// "收到的评分" and the latest relayed scores as small chips, from (x, y).
void DrawRelayedScores(cairo_t* cr, double x, double y, double max_width, const std::vector<int>& scores);

}  // namespace chart
