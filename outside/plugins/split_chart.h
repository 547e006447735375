#pragma once
// Bytes and requests split by a key of the elements (host or content
// type): two panels of horizontal bars, largest first.

#include "outside/plugins/chart_measures.h"
#include "outside/plugins/chart_plugin.h"

namespace chart {

class SplitChart : public ChartPlugin {
 public:
  using Splitter = std::vector<SplitRow> (*)(const std::vector<Element>&);
  SplitChart(const char* name, const char* tip, const char* title, Splitter split)
      : ChartPlugin(name, tip), title_(title), split_(split) {}

 protected:
  void Draw(cairo_t* cr, const PageView& page, int width, int height) override;
  int ContentHeight(const PageView& page) const override;

 private:
  const char* title_;
  Splitter split_;
};

}  // namespace chart
