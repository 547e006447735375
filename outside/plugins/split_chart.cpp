/*
 * Draws two bar panels side by side from one grouping of the page's elements, bytes on the left
 * and request counts on the right. Draw runs the splitter function once, sums the bytes for the
 * subtitle and hands the same rows to both panels, so a group has the same line and colour in
 * each. ContentHeight runs the splitter too, so the height follows the number of groups.
 */
#include "outside/plugins/split_chart.h"

#include <algorithm>

#include "outside/plugins/chart_drawing.h"

namespace chart {

namespace {

constexpr int kRowHeight = 24;
constexpr int kTop = 64;
constexpr int kMargin = 12;

// One panel: a caption, then a bar per row scaled to the largest value.
void DrawPanel(cairo_t* cr, const std::vector<SplitRow>& rows, double x, double width, const char* caption,
               bool bytes) {
  DrawText(cr, caption, x, kTop - 22, {.size = 9, .bold = true});
  // Starting at 1 keeps the divisions by largest below defined when all values are 0.
  long long largest = 1, sum = 0;
  for (const SplitRow& row : rows) {
    const long long value = bytes ? row.bytes : row.requests;
    largest = std::max(largest, value);
    sum += value;
  }
  const double label_width = std::min(180.0, width * 0.38), bar_left = x + label_width + 6;
  // The 100 units kept free are for the figures after the longest bar: a panel of 362 gives a
  // label_width of 137.56 and a bar_room of 124.44.
  const double bar_room = std::max(20.0, width - label_width - 100);
  for (size_t i = 0; i < rows.size(); ++i) {
    const double y = kTop + i * kRowHeight;
    const long long value = bytes ? rows[i].bytes : rows[i].requests;
    if (i % 2 == 1) FillRect(cr, x, y, width, kRowHeight, kStripe);
    DrawText(cr, rows[i].name, x + 4, y + 4, {.size = 8.5, .max_width = static_cast<int>(label_width) - 6});
    FillRect(cr, bar_left, y + 5, std::max(2.0, bar_room * value / largest), kRowHeight - 10, SeriesColor(i));
    // The fraction is dropped: three groups of 1 show 33% each, 99% together.
    const int percent = sum > 0 ? static_cast<int>(100 * value / sum) : 0;
    std::string text =
        (bytes ? FormatBytes(value) : std::to_string(value) + " 个") + "  " + std::to_string(percent) + "%";
    DrawText(cr, text, bar_left + bar_room * value / largest + 6, y + 5, {.size = 8, .color = kMutedInk});
  }
}

}  // namespace

int SplitChart::ContentHeight(const PageView& page) const {
  return kTop + static_cast<int>(split_(page.elements).size()) * kRowHeight + 20;
}

void SplitChart::Draw(cairo_t* cr, const PageView& page, int width, int height) {
  FillBackground(cr, width, height);
  const std::vector<SplitRow> rows = split_(page.elements);
  long long bytes = 0;
  for (const SplitRow& row : rows) bytes += row.bytes;
  DrawTitle(cr, title_,
            std::to_string(rows.size()) + " 组，" + std::to_string(page.elements.size()) + " 个请求，" +
                FormatBytes(bytes),
            kMargin, 8);
  if (rows.empty()) return DrawEmpty(cr, width, height);
  const double panel = (width - 3 * kMargin) / 2.0;
  DrawPanel(cr, rows, kMargin, panel, "字节数", true);
  DrawPanel(cr, rows, 2 * kMargin + panel, panel, "请求数", false);
}

}  // namespace chart
