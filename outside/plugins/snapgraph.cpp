// Snapgraph: the milestone pictures the host hands over, side by side as a
// filmstrip in the order they came, each with its label, below a time line
// that marks when each milestone fell.

#include <algorithm>

#include "outside/plugins/chart_drawing.h"
#include "outside/plugins/plugin_entry.h"

namespace chart {

namespace {

constexpr int kMargin = 12;
constexpr int kFrameWidth = 320;
constexpr int kFrameHeight = 180;
constexpr int kGap = 16;
constexpr int kStripTop = 84;

class Snapgraph : public ChartPlugin {
 public:
  Snapgraph() : ChartPlugin("Snapgraph", "截图") {}

 protected:
  int ContentWidth(const PageView& page) const override {
    return 2 * kMargin + static_cast<int>(page.pictures.size()) * (kFrameWidth + kGap);
  }
  int ContentHeight(const PageView& /*page*/) const override { return kStripTop + kFrameHeight + 56; }

  void Draw(cairo_t* cr, const PageView& page, int width, int height) override {
    FillBackground(cr, width, height);
    DrawTitle(cr, "里程碑截图", std::to_string(page.pictures.size()) + " 张", kMargin, 8);
    DrawTimeLine(cr, page.milestones, width);
    if (page.pictures.empty()) return DrawEmpty(cr, width, height, "暂无截图");
    FillRect(cr, 0, kStripTop - 10, width, kFrameHeight + 52, {0.16, 0.17, 0.19});
    for (size_t i = 0; i < page.pictures.size(); ++i)
      DrawFrame(cr, *page.pictures[i], kMargin + i * (kFrameWidth + kGap), kStripTop);
  }

 private:
  static void DrawTimeLine(cairo_t* cr, const Milestones& times, int width) {
    const int end = std::max({1, times.start_render, times.first_screen, times.document_complete});
    const TimeScale scale{kMargin + 10.0, width - kMargin - 60.0, end};
    FillRect(cr, scale.left, 52, scale.right - scale.left, 2, kGrid);
    DrawText(cr, "0", scale.left, 58, {.size = 7.5, .color = kMutedInk, .align = Align::kCenter});
    const struct {
      int ms;
      Rgb color;
    } marks[] = {{times.start_render, kStartRenderColor},
                 {times.first_screen, kFirstScreenColor},
                 {times.document_complete, kDocumentCompleteColor}};
    for (const auto& mark : marks) {
      if (mark.ms <= 0) continue;
      SetColor(cr, mark.color);
      cairo_new_path(cr);
      cairo_arc(cr, scale.X(mark.ms), 53, 5, 0, 2 * G_PI);
      cairo_fill(cr);
      DrawText(cr, FormatMs(mark.ms), scale.X(mark.ms), 58,
               {.size = 7.5, .color = mark.color, .align = Align::kCenter});
    }
  }

  static void DrawFrame(cairo_t* cr, const Picture& picture, double x, double y) {
    FillRect(cr, x - 2, y - 2, kFrameWidth + 4, kFrameHeight + 4, {0.85, 0.86, 0.88});
    if (picture.width > 0 && picture.height > 0 && !picture.pixels.empty()) {
      cairo_surface_t* image = cairo_image_surface_create_for_data(
          const_cast<unsigned char*>(picture.pixels.data()), CAIRO_FORMAT_ARGB32, picture.width,
          picture.height, picture.stride);
      cairo_save(cr);
      cairo_translate(cr, x, y);
      cairo_scale(cr, static_cast<double>(kFrameWidth) / picture.width,
                  static_cast<double>(kFrameHeight) / picture.height);
      cairo_set_source_surface(cr, image, 0, 0);
      cairo_paint(cr);
      cairo_restore(cr);
      cairo_surface_destroy(image);
    }
    DrawText(cr, picture.label, x + kFrameWidth / 2.0, y + kFrameHeight + 10,
             {.size = 9, .color = kPaper, .align = Align::kCenter, .bold = true, .max_width = kFrameWidth});
  }
};

}  // namespace

}  // namespace chart

CHART_PLUGIN_ENTRY(chart::Snapgraph)
