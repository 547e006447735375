#pragma once
// Drawing helpers the charts share: colours, text through pango (Chinese
// through the system's Noto CJK fonts), a time axis with milestone lines,
// legends, bars and number formats. They draw on any cairo context, on
// the thread that owns it.

#include <cairo.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "outside/plugins/page_record.h"

namespace chart {

struct Rgb {
  double r, g, b;
};

inline constexpr Rgb kInk{0.20, 0.22, 0.25};
inline constexpr Rgb kMutedInk{0.45, 0.47, 0.50};
inline constexpr Rgb kGrid{0.88, 0.89, 0.91};
inline constexpr Rgb kPaper{1.0, 1.0, 1.0};
inline constexpr Rgb kStripe{0.965, 0.97, 0.98};
inline constexpr Rgb kHeader{0.92, 0.94, 0.97};

// The colour of each request phase, of each milestone line, and a series
// palette for categories.
Rgb PhaseColor(Phase phase);
const char* PhaseCaption(Phase phase);
Rgb SeriesColor(int index);
Rgb GradeColor(int grade);
inline constexpr Rgb kStartRenderColor{0.16, 0.62, 0.26};
inline constexpr Rgb kFirstScreenColor{0.90, 0.50, 0.05};
inline constexpr Rgb kDocumentCompleteColor{0.80, 0.12, 0.18};

void SetColor(cairo_t* cr, Rgb color, double alpha = 1.0);
void FillRect(cairo_t* cr, double x, double y, double w, double h, Rgb color, double alpha = 1.0);
void FillBackground(cairo_t* cr, int width, int height);

enum class Align { kLeft, kCenter, kRight };

struct TextStyle {
  double size = 9;  // points
  Rgb color = kInk;
  Align align = Align::kLeft;
  bool bold = false;
  int max_width = 0;  // > 0: longer text ends in an ellipsis
};

// Draws one line of text whose top edge is y and whose left, middle or
// right edge (by align) is x. Returns the width drawn.
int DrawText(cairo_t* cr, std::string_view text, double x, double y, const TextStyle& style = {});
int TextWidth(cairo_t* cr, std::string_view text, const TextStyle& style = {});

// The chart's title and a grey subtitle beside it; returns the height used.
int DrawTitle(cairo_t* cr, std::string_view title, std::string_view subtitle, double x, double y);

// "暂无数据" (or text) in the middle of an empty chart.
void DrawEmpty(cairo_t* cr, int width, int height, std::string_view text = "暂无数据");

// Maps milliseconds 0..end_ms onto the pixels left..right.
struct TimeScale {
  double left = 0, right = 1;
  int end_ms = 1;
  double X(double ms) const { return left + (right - left) * ms / (end_ms > 0 ? end_ms : 1); }
};

// Tick labels above baseline y and grid lines from y down to grid_bottom.
void DrawTimeAxis(cairo_t* cr, const TimeScale& scale, double y, double grid_bottom);

// The page's three milestones as vertical dashed lines from top to bottom,
// each with its caption at the bottom.
void DrawMilestoneLines(cairo_t* cr, const TimeScale& scale, const Milestones& times, double top,
                        double bottom);

// Coloured boxes with captions in rows from (x, y) within max_width;
// returns the height used.
int DrawLegend(cairo_t* cr, double x, double y, double max_width,
               const std::vector<std::pair<std::string, Rgb>>& items);

// A step of 1, 2 or 5 times a power of ten that cuts range into about
// `ticks` parts.
double NiceStep(double range, int ticks);

std::string FormatBytes(long long bytes);
std::string FormatMs(long long ms);

}  // namespace chart
