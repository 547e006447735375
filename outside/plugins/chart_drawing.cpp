/*
 * Draws text, shapes and page timing marks straight onto the caller's cairo context, and turns
 * sizes and times into short labels. Text to draw and text to measure go through the same layout
 * builder, so a width measured for a style matches what is drawn with it. The axis and the
 * milestone lines map times through the caller's TimeScale and line up only if both get the same
 * one. Later paint covers earlier paint, so a background has to come first.
 */
#include "outside/plugins/chart_drawing.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace chart {

namespace {

constexpr const char* kFontFamily = "Noto Sans CJK SC";

PangoLayout* MakeLayout(cairo_t* cr, std::string_view text, const TextStyle& style) {
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* font = pango_font_description_new();
  pango_font_description_set_family(font, kFontFamily);
  // Pango counts font sizes in 1/PANGO_SCALE of a point, so 8.5 points become 8704 and the
  // fraction survives the cast to int.
  pango_font_description_set_size(font, static_cast<int>(style.size * PANGO_SCALE));
  if (style.bold) pango_font_description_set_weight(font, PANGO_WEIGHT_BOLD);
  pango_layout_set_font_description(layout, font);
  pango_font_description_free(font);
  // The length is passed along because a string_view need not end in a null character.
  pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
  // Pango shortens text only when the layout has a width; with max_width 0 the text keeps its
  // natural width.
  if (style.max_width > 0) {
    pango_layout_set_width(layout, style.max_width * PANGO_SCALE);
    pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
  }
  // The caller owns the layout and has to release it with g_object_unref.
  return layout;
}

}  // namespace

Rgb PhaseColor(Phase phase) {
  // Colours are indexed by the phase's value, in the same order as the captions in PhaseCaption;
  // reorder both together.
  static constexpr Rgb kColors[kPhaseCount] = {{0.74, 0.76, 0.79}, {0.16, 0.63, 0.60}, {0.96, 0.60, 0.14},
                                               {0.62, 0.36, 0.78}, {0.20, 0.55, 0.86}, {0.35, 0.75, 0.35},
                                               {0.23, 0.38, 0.70}};
  return kColors[phase];
}

const char* PhaseCaption(Phase phase) {
  static constexpr const char* kCaptions[kPhaseCount] = {"阻塞", "DNS",  "连接", "SSL",
                                                         "发送", "等待", "接收"};
  return kCaptions[phase];
}

Rgb SeriesColor(int index) {
  static constexpr Rgb kColors[] = {{0.27, 0.51, 0.85}, {0.95, 0.55, 0.16}, {0.30, 0.69, 0.39},
                                    {0.86, 0.30, 0.33}, {0.58, 0.43, 0.80}, {0.15, 0.66, 0.72},
                                    {0.84, 0.65, 0.15}, {0.55, 0.55, 0.58}};
  // The palette repeats after eight colours: index 8 gets the colour of index 0.
  return kColors[index % (sizeof(kColors) / sizeof(kColors[0]))];
}

Rgb GradeColor(int grade) {
  static constexpr Rgb kColors[6] = {{0.18, 0.65, 0.33}, {0.46, 0.72, 0.27}, {0.93, 0.73, 0.15},
                                     {0.95, 0.52, 0.16}, {0.87, 0.32, 0.22}, {0.70, 0.16, 0.20}};
  // Grades outside 0 to 5 take the nearest end: -1 is drawn as 0, and 9 as 5.
  return kColors[std::clamp(grade, 0, 5)];
}

void SetColor(cairo_t* cr, Rgb color, double alpha) {
  cairo_set_source_rgba(cr, color.r, color.g, color.b, alpha);
}

void FillRect(cairo_t* cr, double x, double y, double w, double h, Rgb color, double alpha) {
  // The colour stays set on the context after the fill, so later drawing must set its own.
  SetColor(cr, color, alpha);
  cairo_rectangle(cr, x, y, w, h);
  cairo_fill(cr);
}

void FillBackground(cairo_t* cr, int width, int height) { FillRect(cr, 0, 0, width, height, kPaper); }

int DrawText(cairo_t* cr, std::string_view text, double x, double y, const TextStyle& style) {
  PangoLayout* layout = MakeLayout(cr, text, style);
  int width = 0, height = 0;
  pango_layout_get_pixel_size(layout, &width, &height);
  // x is the anchor, not always the left edge: a 35 pixel text centred on 100 starts at 82.5.
  // Dividing by 2.0 keeps that half pixel.
  double left = style.align == Align::kLeft ? x : style.align == Align::kCenter ? x - width / 2.0 : x - width;
  // Save and restore give the caller back its own source colour.
  cairo_save(cr);
  SetColor(cr, style.color);
  cairo_move_to(cr, left, y);
  pango_cairo_show_layout(cr, layout);
  cairo_restore(cr);
  g_object_unref(layout);
  return width;
}

int TextWidth(cairo_t* cr, std::string_view text, const TextStyle& style) {
  PangoLayout* layout = MakeLayout(cr, text, style);
  int width = 0, height = 0;
  pango_layout_get_pixel_size(layout, &width, &height);
  g_object_unref(layout);
  return width;
}

int DrawTitle(cairo_t* cr, std::string_view title, std::string_view subtitle, double x, double y) {
  int width = DrawText(cr, title, x, y, {.size = 11, .bold = true});
  // The subtitle starts 12 pixels after the measured title, and 3 lower because its type is
  // smaller.
  if (!subtitle.empty()) DrawText(cr, subtitle, x + width + 12, y + 3, {.size = 8.5, .color = kMutedInk});
  return 26;
}

void DrawEmpty(cairo_t* cr, int width, int height, std::string_view text) {
  DrawText(cr, text, width / 2.0, height / 2.0 - 10,
           {.size = 11, .color = kMutedInk, .align = Align::kCenter});
}

double NiceStep(double range, int ticks) {
  // The logarithm below needs a positive value, so an empty range or no ticks gives a step of 1.
  if (range <= 0 || ticks <= 0) return 1;
  double raw = range / ticks;
  // The power of ten at or below the raw step. For range 1380 and 5 ticks, raw is 276 and power
  // 100; 100 and 200 are too small, so the step is 500.
  double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (double factor : {1.0, 2.0, 5.0, 10.0})
    if (raw <= factor * power) return factor * power;
  return 10 * power;
}

void DrawTimeAxis(cairo_t* cr, const TimeScale& scale, double y, double grid_bottom) {
  // About one tick per 90 pixels: a 720 pixel axis asks for 8, a very narrow one for 2.
  const int ticks = std::max(2, static_cast<int>((scale.right - scale.left) / 90));
  // Labels show whole milliseconds, so a step below 1 would repeat them. An end_ms of 3 with 8
  // ticks gives 0.5, which is raised to 1.
  const double step = std::max(1.0, NiceStep(scale.end_ms, ticks));
  cairo_set_line_width(cr, 1);
  // The half millisecond of slack keeps a tick that lands on end_ms.
  for (double ms = 0; ms <= scale.end_ms + 0.5; ms += step) {
    const double x = std::round(scale.X(ms)) + 0.5;
    SetColor(cr, kGrid);
    cairo_move_to(cr, x, y);
    cairo_line_to(cr, x, grid_bottom);
    cairo_stroke(cr);
    DrawText(cr, FormatMs(static_cast<long long>(ms)), x, y - 15,
             {.size = 7.5, .color = kMutedInk, .align = Align::kCenter});
  }
}

void DrawMilestoneLines(cairo_t* cr, const TimeScale& scale, const Milestones& times, double top,
                        double bottom) {
  struct Line {
    int ms;
    Rgb color;
    const char* caption;
  };
  const Line lines[] = {{times.start_render, kStartRenderColor, "开始渲染"},
                        {times.first_screen, kFirstScreenColor, "首屏"},
                        {times.document_complete, kDocumentCompleteColor, "页面完成"}};
  const double dashes[] = {5, 3};
  int row = 0;
  for (const Line& line : lines) {
    // A milestone of 0 or less draws nothing and takes up no caption row.
    if (line.ms <= 0) continue;
    const double x = std::round(scale.X(line.ms)) + 0.5;
    // Keeps the dash pattern and line width from leaking into the caller's later strokes.
    cairo_save(cr);
    SetColor(cr, line.color);
    cairo_set_line_width(cr, 1.5);
    cairo_set_dash(cr, dashes, 2, 0);
    cairo_move_to(cr, x, top);
    cairo_line_to(cr, x, bottom);
    cairo_stroke(cr);
    cairo_restore(cr);
    std::string caption = std::string(line.caption) + " " + FormatMs(line.ms);
    // Each caption drawn sits 13 pixels below the one before, so milestones close in time stay
    // readable. The caller needs room for three rows under bottom.
    DrawText(cr, caption, x + 3, bottom + 2 + 13 * row++, {.size = 7.5, .color = line.color});
  }
}

int DrawLegend(cairo_t* cr, double x, double y, double max_width,
               const std::vector<std::pair<std::string, Rgb>>& items) {
  double cx = x, cy = y;
  for (const auto& [caption, color] : items) {
    // Box and gap before the text, then the text, then the space to the next item.
    const int width = 16 + TextWidth(cr, caption, {.size = 8}) + 14;
    // An item too wide for a whole row stays where it is when it is first there, so no blank row
    // appears. With max_width 200 and widths 90, 90 and 80, the third would end at 260 and wraps;
    // the result is 16 + 18 = 34.
    if (cx + width > x + max_width && cx > x) {
      cx = x;
      cy += 16;
    }
    FillRect(cr, cx, cy + 3, 11, 11, color);
    DrawText(cr, caption, cx + 15, cy, {.size = 8});
    cx += width;
  }
  return static_cast<int>(cy - y) + 18;
}

std::string FormatBytes(long long bytes) {
  char text[32];
  // Units step at 1024: 1023 gives "1023 B" and 1536 gives "1.5 KB".
  if (bytes < 1024)
    std::snprintf(text, sizeof text, "%lld B", bytes);
  else if (bytes < 1024 * 1024)
    std::snprintf(text, sizeof text, "%.1f KB", bytes / 1024.0);
  else
    std::snprintf(text, sizeof text, "%.2f MB", bytes / (1024.0 * 1024.0));
  return text;
}

std::string FormatMs(long long ms) {
  char text[32];
  // Up to 9999 the exact milliseconds are kept; 12345 becomes "12.3 s".
  if (ms < 10000)
    std::snprintf(text, sizeof text, "%lld ms", ms);
  else
    std::snprintf(text, sizeof text, "%.1f s", ms / 1000.0);
  return text;
}

}  // namespace chart
