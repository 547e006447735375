// Hostsplit: bytes and requests of the page per host.

#include "outside/plugins/plugin_entry.h"
#include "outside/plugins/split_chart.h"

namespace chart {

namespace {

class Hostsplit : public SplitChart {
 public:
  Hostsplit() : SplitChart("Hostsplit", "域名分布", "按主机的字节与请求", &SplitByHost) {}
};

}  // namespace

}  // namespace chart

CHART_PLUGIN_ENTRY(chart::Hostsplit)
