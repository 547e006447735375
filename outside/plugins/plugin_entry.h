#pragma once
// Each plug-in library holds one ChartPlugin; its exports (plugin_exports.cpp,
// linked into every library) reach it through ThisPlugin, which each
// library defines with CHART_PLUGIN_ENTRY(its class).

#include "outside/plugins/chart_plugin.h"

namespace chart {

ChartPlugin& ThisPlugin();

}  // namespace chart

#define CHART_PLUGIN_ENTRY(Type)            \
  chart::ChartPlugin& chart::ThisPlugin() { \
    static Type plugin;                     \
    return plugin;                          \
  }
