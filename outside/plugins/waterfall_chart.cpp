/*
 * Draws the page's requests as rows of timed bars. BuildWaterfall supplies the bars and the end of
 * the axis; Draw then places the axis, gap bands, bars and milestone lines with one TimeScale, so
 * that they line up. Painting order matters: the gap bands lie under the bars and the milestone
 * lines over them. When gaps are marked, the same list of gaps feeds the subtitle's total and the
 * bands.
 */
#include "outside/plugins/waterfall_chart.h"

#include <algorithm>

#include "outside/plugins/chart_drawing.h"
#include "outside/plugins/chart_measures.h"

namespace chart {

namespace {

constexpr int kRowHeight = 18;
constexpr int kTop = 96;  // title, legend and axis labels above the rows
constexpr int kMargin = 12;

// The text beside a bar: the address without its scheme.
std::string RowCaption(int number, const Element& element) {
  std::string_view url = element.url;
  size_t scheme = url.find("://");
  if (scheme != std::string_view::npos) url.remove_prefix(scheme + 3);
  return std::to_string(number) + ". " + std::string(url.empty() ? "(无地址)" : url);
}

void DrawGaps(cairo_t* cr, const TimeScale& scale, const std::vector<IdleGap>& gaps, double top,
              double bottom) {
  for (const IdleGap& gap : gaps) {
    // A short gap on a long axis would be thinner than a hairline, so a band is at least 2 wide.
    const double x = scale.X(gap.from), w = std::max(2.0, scale.X(gap.to) - x);
    FillRect(cr, x, top, w, bottom - top, {0.93, 0.30, 0.30}, 0.12);
    cairo_save(cr);
    cairo_rectangle(cr, x, top, w, bottom - top);
    cairo_clip(cr);
    SetColor(cr, {0.85, 0.30, 0.30}, 0.35);
    cairo_set_line_width(cr, 1);
    // Each hatch line climbs to the right by the band's full height, so the first ones must start
    // left of the band to fill its upper left corner. The clip cuts off what falls outside.
    for (double d = -(bottom - top); d < w; d += 7) {
      cairo_move_to(cr, x + d, bottom);
      cairo_line_to(cr, x + d + (bottom - top), top);
    }
    cairo_stroke(cr);
    // The clip has to end here, as the caption below may be wider than the band.
    cairo_restore(cr);
    DrawText(cr, FormatMs(gap.to - gap.from), x + w / 2, top + 2,
             {.size = 7, .color = {0.70, 0.15, 0.15}, .align = Align::kCenter});
  }
}

}  // namespace

int WaterfallChart::ContentHeight(const PageView& page) const {
  return kTop + static_cast<int>(page.elements.size()) * kRowHeight + 56;
}

void WaterfallChart::Draw(cairo_t* cr, const PageView& page, int width, int height) {
  FillBackground(cr, width, height);
  const Waterfall waterfall = BuildWaterfall(page);
  const std::vector<IdleGap> gaps =
      mark_gaps_ ? FindIdleGaps(waterfall.bars, kMinimumGapMs) : std::vector<IdleGap>{};
  long long bytes = 0;
  // A negative size counts as 0 and does not lower the sum.
  for (const Element& element : page.elements) bytes += std::max(element.download_size, 0);
  std::string subtitle = std::to_string(page.elements.size()) + " 个请求，" + FormatBytes(bytes);
  if (mark_gaps_) {
    int idle = 0;
    for (const IdleGap& gap : gaps) idle += gap.to - gap.from;
    subtitle += "，空闲 " + std::to_string(gaps.size()) + " 段共 " + FormatMs(idle);
  }
  DrawTitle(cr, mark_gaps_ ? "请求瀑布图（空闲间隔）" : "请求瀑布图", subtitle, kMargin, 8);

  std::vector<std::pair<std::string, Rgb>> legend;
  for (int phase = 0; phase < kPhaseCount; ++phase)
    legend.emplace_back(PhaseCaption(static_cast<Phase>(phase)), PhaseColor(static_cast<Phase>(phase)));
  if (mark_gaps_) legend.emplace_back("空闲", Rgb{0.93, 0.55, 0.55});
  DrawLegend(cr, kMargin, 36, width - 2 * kMargin, legend);
  if (page.elements.empty()) return DrawEmpty(cr, width, height);

  const double label_width = std::clamp(width * 0.32, 140.0, 360.0);
  // The 60 units at the right leave room for the total time after a bar. At a width of 1000,
  // label_width is 320 and the scale runs from 340 to 928.
  const TimeScale scale{kMargin + label_width + 8, width - kMargin - 60.0, waterfall.axis_end};
  const double rows_bottom = kTop + waterfall.bars.size() * kRowHeight;
  DrawTimeAxis(cr, scale, kTop - 4, rows_bottom);
  if (mark_gaps_) DrawGaps(cr, scale, gaps, kTop - 2, rows_bottom);

  for (size_t row = 0; row < waterfall.bars.size(); ++row) {
    const WaterfallBar& bar = waterfall.bars[row];
    const double y = kTop + row * kRowHeight;
    if (row % 2 == 1) FillRect(cr, kMargin, y, label_width, kRowHeight, kStripe);
    // bar.element is an index into page.elements from 0, so the number shown belongs to the
    // element and not to the row.
    DrawText(cr, RowCaption(bar.element + 1, page.elements[bar.element]), kMargin + 4, y + 1,
             {.size = 8, .max_width = static_cast<int>(label_width) - 8});
    double x = scale.X(bar.start);
    for (int phase = 0; phase < kPhaseCount; ++phase) {
      // X gives a position, so the left edge is taken off to turn a duration into a width.
      const double w = scale.X(bar.phases[phase]) - scale.left;
      if (bar.phases[phase] <= 0) continue;
      // A very short phase is drawn 1 wide, but x moves on by its true width, so the widening does
      // not push the later phases to the right.
      FillRect(cr, x, y + 4, std::max(w, 1.0), kRowHeight - 8, PhaseColor(static_cast<Phase>(phase)));
      x += w;
    }
    DrawText(cr, FormatMs(bar.total), std::max(x, scale.X(bar.start)) + 4, y + 2,
             {.size = 7.5, .color = kMutedInk});
  }
  DrawMilestoneLines(cr, scale, page.milestones, kTop - 4, rows_bottom);
}

}  // namespace chart
