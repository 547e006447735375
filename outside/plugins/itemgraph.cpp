// Itemgraph: the page's elements as a table with the detail columns the
// settings switch on; a click on a column's title sorts by it, a second
// click reverses the order.

#include <algorithm>

#include "outside/plugins/chart_drawing.h"
#include "outside/plugins/chart_measures.h"
#include "outside/plugins/item_table.h"
#include "outside/plugins/plugin_entry.h"

namespace chart {

namespace {

constexpr int kTop = 36;
constexpr int kHeaderHeight = 24;
constexpr int kRowHeight = 20;
constexpr int kMargin = 8;
constexpr int kMinimumUrlWidth = 220;

class Itemgraph : public ChartPlugin {
 public:
  Itemgraph() : ChartPlugin("Itemgraph", "元素列表") {}

 protected:
  // The height follows the number of rows left after filtering; the fixed sort order passed here
  // has no influence on that count. Ten rows give 36 + 24 + 200 + 12 = 272 pixels.
  int ContentHeight(const PageView& page) const override {
    return kTop + kHeaderHeight + static_cast<int>(SortedRows(page, kColNo, true).size()) * kRowHeight + 12;
  }
  // The address column is counted at its minimum here, while Layout widens it when the drawing
  // area has room to spare.
  int ContentWidth(const PageView& page) const override {
    int width = 2 * kMargin;
    for (Column column : VisibleColumns(page.settings))
      width += column == kColUrl ? kMinimumUrlWidth : InfoOf(column).width;
    return width;
  }

  // Finds the clicked title by rebuilding the layout with the width of the last drawing, so the
  // hit areas match the titles on screen. Clicks outside the header band, or beside the columns,
  // change nothing.
  void Click(double x, double y, const PageView& page) override {
    if (y < kTop || y > kTop + kHeaderHeight) return;
    for (const auto& [column, left, width] : Layout(page, last_width_))
      if (x >= left && x < left + width) {
        // Must run before sort_column_ is overwritten, since it compares with the old column.
        // Sorted by kColNo ascending, a click on kColNo turns to descending, while a click on
        // another column starts ascending again.
        ascending_ = column == sort_column_ ? !ascending_ : true;
        sort_column_ = column;
      }
  }

  void Draw(cairo_t* cr, const PageView& page, int width, int height) override {
    last_width_ = width;
    FillBackground(cr, width, height);
    long long bytes = 0;
    // Negative sizes count as 0, so they cannot lower the total. The sum covers the whole page,
    // including elements the filter hides.
    for (const Element& element : page.elements) bytes += std::max(element.download_size, 0);
    const std::vector<int> rows = SortedRows(page, sort_column_, ascending_);
    std::string subtitle = std::to_string(page.elements.size()) + " 个元素，" + FormatBytes(bytes);
    if (page.filter.Any()) subtitle += "，筛选后 " + std::to_string(rows.size()) + " 个";
    DrawTitle(cr, "元素列表", subtitle, kMargin, 6);
    const auto layout = Layout(page, width);
    FillRect(cr, kMargin, kTop, width - 2 * kMargin, kHeaderHeight, kHeader);
    // The titles are drawn before the early returns below, so the header stays visible when there
    // are no rows to show.
    for (const auto& [column, left, cell_width] : layout) {
      std::string caption = InfoOf(column).caption;
      if (column == sort_column_) caption += ascending_ ? " ▲" : " ▼";
      DrawText(cr, caption, left + 4, kTop + 4, {.size = 8.5, .bold = true, .max_width = cell_width - 6});
    }
    if (page.elements.empty()) return DrawEmpty(cr, width, height);
    // Here the page has elements but the filter rejected them, hence a different message from the
    // one for an empty page.
    if (rows.empty()) return DrawEmpty(cr, width, height, "没有符合筛选条件的元素");
    // Built once per drawing: its axis_end gives the time bars of all rows the same scale, which
    // makes them comparable from row to row.
    const Waterfall waterfall = BuildWaterfall(page);
    for (size_t i = 0; i < rows.size(); ++i) {
      const double y = kTop + kHeaderHeight + i * kRowHeight;
      if (i % 2 == 1) FillRect(cr, kMargin, y, width - 2 * kMargin, kRowHeight, kStripe);
      for (const auto& [column, left, cell_width] : layout)
        DrawCell(cr, page, rows[i], column, left, y, cell_width, waterfall.axis_end);
    }
  }

 private:
  struct Placed {
    Column column;
    int left;
    int width;
  };

  // Where each visible column stands; the address column takes what the
  // others leave.
  static std::vector<Placed> Layout(const PageView& page, int width) {
    // Two passes are needed: the address column's width depends on the sum of the others, wherever
    // it stands in the order. With a width of 800 and 300 for the others it gets 800 - 16 - 300 =
    // 484; with a width of 400 only 84 would remain, so it keeps 220 and the table runs past the
    // given width.
    std::vector<Column> columns = VisibleColumns(page.settings);
    int fixed = 0;
    for (Column column : columns)
      if (column != kColUrl) fixed += InfoOf(column).width;
    std::vector<Placed> placed;
    int left = kMargin;
    for (Column column : columns) {
      int cell =
          column == kColUrl ? std::max(kMinimumUrlWidth, width - 2 * kMargin - fixed) : InfoOf(column).width;
      placed.push_back({column, left, cell});
      left += cell;
    }
    return placed;
  }

  static void DrawCell(cairo_t* cr, const PageView& page, int row, Column column, int left, double y,
                       int width, int axis_end) {
    const Element& element = page.elements[row];
    if (column == kColTimeChart) {
      const TimeScale scale{left + 4.0, left + width - 6.0, axis_end};
      double x = scale.X(element.start);
      for (int phase = 0; phase < kPhaseCount; ++phase) {
        // Turns a duration into pixels by taking its position on the scale and subtracting the
        // position of zero.
        const double w = scale.X(element.Phase(static_cast<Phase>(phase))) - scale.left;
        // Without this skip the one-pixel minimum below would paint a mark for phases that took no
        // time.
        if (w <= 0) continue;
        FillRect(cr, x, y + 6, std::max(w, 1.0), kRowHeight - 12, PhaseColor(static_cast<Phase>(phase)));
        // Advances by the true width, not the painted one, so phases widened to one pixel do not
        // push later phases off their times.
        x += w;
      }
      return;
    }
    const std::string text = CellText(page, row, column);
    Rgb color = kInk;
    // atoi gives 0 for empty or non-numeric text, which therefore keeps the normal ink; 404 turns
    // red, 304 does not.
    if (column == kColResult && std::atoi(text.c_str()) >= 400) color = {0.80, 0.12, 0.18};
    if (InfoOf(column).numeric)
      DrawText(cr, text, left + width - 6, y + 3, {.size = 8, .color = color, .align = Align::kRight});
    else
      DrawText(cr, text, left + 4, y + 3, {.size = 8, .color = color, .max_width = width - 8});
  }

  // Sorting belongs to the widget: main thread only.
  Column sort_column_ = kColNo;
  bool ascending_ = true;
  // Written by Draw and read by Click. While it is still 0, Layout gives the address column its
  // minimum width.
  int last_width_ = 0;
};

}  // namespace

}  // namespace chart

// The class is local to this file, so its accessor has to be defined here, where the type is
// visible. The instance is built on the first call.
CHART_PLUGIN_ENTRY(chart::Itemgraph)
