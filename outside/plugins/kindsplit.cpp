// Kindsplit: bytes and requests of the page per content type.

#include "outside/plugins/plugin_entry.h"
#include "outside/plugins/split_chart.h"

namespace chart {

namespace {

class Kindsplit : public SplitChart {
 public:
  Kindsplit() : SplitChart("Kindsplit", "类型分布", "按内容类型的字节与请求", &SplitByKind) {}
};

}  // namespace

}  // namespace chart

CHART_PLUGIN_ENTRY(chart::Kindsplit)
