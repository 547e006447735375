// Linkcascade: the page's waterfall.

#include "outside/plugins/plugin_entry.h"
#include "outside/plugins/waterfall_chart.h"

namespace chart {

namespace {

class Linkcascade : public WaterfallChart {
 public:
  Linkcascade() : WaterfallChart("Linkcascade", "瀑布图", /*mark_gaps=*/false) {}
};

}  // namespace

}  // namespace chart

CHART_PLUGIN_ENTRY(chart::Linkcascade)
