// Linkcascadegap: the page's waterfall with the idle gaps between requests marked.

#include "outside/plugins/plugin_entry.h"
#include "outside/plugins/waterfall_chart.h"

namespace chart {

namespace {

class Linkcascadegap : public WaterfallChart {
 public:
  Linkcascadegap() : WaterfallChart("Linkcascadegap", "瀑布间隔", /*mark_gaps=*/true) {}
};

}  // namespace

}  // namespace chart

CHART_PLUGIN_ENTRY(chart::Linkcascadegap)
