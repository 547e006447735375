// Resolvegraph: per host, the time its name lookups and its new connections
// took, as pairs of bars on one millisecond scale.

#include <algorithm>

#include "outside/plugins/chart_drawing.h"
#include "outside/plugins/chart_measures.h"
#include "outside/plugins/plugin_entry.h"

namespace chart {

namespace {

constexpr int kTop = 74;
constexpr int kRowHeight = 40;
constexpr int kMargin = 12;

class Resolvegraph : public ChartPlugin {
 public:
  Resolvegraph() : ChartPlugin("Resolvegraph", "解析连接") {}

 protected:
  // Groups the elements with the same function as Draw, so the height has room for exactly the
  // rows drawn there.
  int ContentHeight(const PageView& page) const override {
    return kTop + static_cast<int>(TimingsByHost(page.elements).size()) * kRowHeight + 16;
  }

  void Draw(cairo_t* cr, const PageView& page, int width, int height) override {
    FillBackground(cr, width, height);
    const std::vector<HostTiming> hosts = TimingsByHost(page.elements);
    // largest starts at 1 so that the scale never ends at zero when no host has a measured time.
    int lookups = 0, connections = 0, largest = 1;
    for (const HostTiming& host : hosts) {
      lookups += host.lookups;
      connections += host.connections;
      // Lookups and connections share one maximum, which lets the two bars of a host be compared
      // directly.
      largest = std::max({largest, host.dns_ms, host.connect_ms});
    }
    DrawTitle(cr, "DNS 与连接时间",
              std::to_string(hosts.size()) + " 个主机，" + std::to_string(lookups) + " 次解析，" +
                  std::to_string(connections) + " 次新连接",
              kMargin, 8);
    DrawLegend(cr, kMargin, 34, width - 2 * kMargin,
               {{"DNS 解析", PhaseColor(kDns)}, {"建立连接(含SSL)", PhaseColor(kConnect)}});
    if (hosts.empty()) return DrawEmpty(cr, width, height);
    // The host names take 28% of the width within limits: 800 gives 224, 300 is raised to 120, and
    // 1200 is cut to 260.
    const double label_width = std::clamp(width * 0.28, 120.0, 260.0);
    // The 120 pixels kept free on the right take the text that follows a bar, which for the
    // longest bar starts at the end of the scale.
    const TimeScale scale{kMargin + label_width + 8, width - kMargin - 120.0, largest};
    DrawTimeAxis(cr, scale, kTop - 2, kTop + hosts.size() * kRowHeight);
    for (size_t i = 0; i < hosts.size(); ++i) {
      const HostTiming& host = hosts[i];
      const double y = kTop + i * kRowHeight;
      if (i % 2 == 1) FillRect(cr, kMargin, y, label_width, kRowHeight, kStripe);
      DrawText(cr, host.host, kMargin + 4, y + 12,
               {.size = 8.5, .max_width = static_cast<int>(label_width) - 8});
      // The bars are 13 high, so this one covers 5 to 18 of the 40-pixel row and the next one 21
      // to 34.
      DrawBar(cr, scale, y + 5, host.dns_ms, PhaseColor(kDns),
              FormatMs(host.dns_ms) + "（" + std::to_string(host.lookups) + " 次）");
      DrawBar(cr, scale, y + 21, host.connect_ms, PhaseColor(kConnect),
              FormatMs(host.connect_ms) + "（" + std::to_string(host.connections) + " 次）");
    }
  }

 private:
  static void DrawBar(cairo_t* cr, const TimeScale& scale, double y, int ms, Rgb color,
                      const std::string& text) {
    // Any time above zero shows at least 2 pixels. On a 500-pixel scale ending at 5000 ms, 1 ms
    // would be 0.1 pixel and is drawn as 2, while 0 ms gets no bar, only its text.
    const double w = std::max(ms > 0 ? 2.0 : 0.0, scale.X(ms) - scale.left);
    FillRect(cr, scale.left, y, w, 13, color);
    DrawText(cr, text, scale.left + w + 5, y - 1, {.size = 7.5, .color = kMutedInk});
  }
};

}  // namespace

}  // namespace chart

CHART_PLUGIN_ENTRY(chart::Resolvegraph)
