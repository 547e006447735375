// Snapgraph: the milestone pictures the host hands over, side by side as a
// filmstrip in the order they came, each with its label, below a time line
// that marks when each milestone fell.

#include <algorithm>

#include "outside/plugins/chart_drawing.h"
#include "outside/plugins/plugin_entry.h"

namespace chart {

namespace {

constexpr int kMargin = 12;
constexpr int kGap = 16;
constexpr int kStripTop = 84;
constexpr int kLabelRoom = 40;

// Frames keep the pictures' 16:9 and shrink to fit a low pane, so that the
// labels stay in view; at most the pictures' own 320 x 180.
struct FrameSize {
  int width, height;
};
FrameSize FrameFor(int pane_height) {
  const int height = std::clamp(pane_height - kStripTop - kLabelRoom, 72, 180);
  return {height * 16 / 9, height};
}

class Snapgraph : public ChartPlugin {
 public:
  Snapgraph() : ChartPlugin("Snapgraph", "截图") {}

 protected:
  // As wide as the strip is at the smallest frames; as high as the pane.
  int ContentWidth(const PageView& page) const override {
    return 2 * kMargin + static_cast<int>(page.pictures.size()) * (FrameFor(0).width + kGap);
  }

  void Draw(cairo_t* cr, const PageView& page, int width, int height) override {
    FillBackground(cr, width, height);
    DrawTitle(cr, "里程碑截图", std::to_string(page.pictures.size()) + " 张", kMargin, 8);
    DrawTimeLine(cr, page.milestones, width);
    if (page.pictures.empty()) return DrawEmpty(cr, width, height, "暂无截图");
    const FrameSize frame = FrameFor(height);
    FillRect(cr, 0, kStripTop - 10, width, frame.height + kLabelRoom + 10, {0.16, 0.17, 0.19});
    for (size_t i = 0; i < page.pictures.size(); ++i)
      DrawFrame(cr, *page.pictures[i], kMargin + i * (frame.width + kGap), kStripTop, frame);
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

  static void DrawFrame(cairo_t* cr, const Picture& picture, double x, double y, FrameSize frame) {
    FillRect(cr, x - 2, y - 2, frame.width + 4, frame.height + 4, {0.85, 0.86, 0.88});
    if (picture.width > 0 && picture.height > 0 && !picture.pixels.empty()) {
      cairo_surface_t* image = cairo_image_surface_create_for_data(
          const_cast<unsigned char*>(picture.pixels.data()), CAIRO_FORMAT_ARGB32, picture.width,
          picture.height, picture.stride);
      cairo_save(cr);
      cairo_translate(cr, x, y);
      cairo_scale(cr, static_cast<double>(frame.width) / picture.width,
                  static_cast<double>(frame.height) / picture.height);
      cairo_set_source_surface(cr, image, 0, 0);
      cairo_paint(cr);
      cairo_restore(cr);
      cairo_surface_destroy(image);
    }
    DrawText(cr, picture.label, x + frame.width / 2.0, y + frame.height + 10,
             {.size = 9, .color = kPaper, .align = Align::kCenter, .bold = true, .max_width = frame.width});
  }
};

}  // namespace

}  // namespace chart

CHART_PLUGIN_ENTRY(chart::Snapgraph)
