#pragma once
// The waterfall: one bar per element on the page's time axis, its phases
// (block, DNS, connect, SSL, send, wait, receive) end to end, with the three
// milestones as lines; optionally with the idle gaps between requests
// marked.

#include "outside/plugins/chart_plugin.h"

namespace chart {

class WaterfallChart : public ChartPlugin {
 public:
  WaterfallChart(const char* name, const char* tip, bool mark_gaps)
      : ChartPlugin(name, tip), mark_gaps_(mark_gaps) {}

  // Gaps shorter than this are not marked.
  static constexpr int kMinimumGapMs = 10;

 protected:
  void Draw(cairo_t* cr, const PageView& page, int width, int height) override;
  int ContentHeight(const PageView& page) const override;

 private:
  const bool mark_gaps_;
};

}  // namespace chart
