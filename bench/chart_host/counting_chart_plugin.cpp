// A chart plug-in for the benchmark: its tab counts the elements and bytes
// it receives and tells the benchmark of each page end.

#include <dlfcn.h>

#include <cstring>

#include "bench/chart_host/chart_bench_tally.h"
#include "outside/plugins/chart_plugin_api.h"

namespace {

ChartBenchTally* Tally() {
  using Instance = ChartBenchTally* (*)();
  static const auto instance = reinterpret_cast<Instance>(dlsym(RTLD_DEFAULT, "ChartBenchTallyInstance"));
  return instance != nullptr ? instance() : nullptr;
}

class CountingTab : public IChartTab {
 public:
  int TabElement(const _HttpHookElementA* element) override {
    // Reads what a chart would: the sizes, the times and the address.
    const long bytes = element->download_size + (element->url != nullptr ? std::strlen(element->url) : 0);
    if (ChartBenchTally* tally = Tally()) {
      tally->elements.fetch_add(1, std::memory_order_relaxed);
      tally->bytes.fetch_add(bytes, std::memory_order_relaxed);
    }
    return 0;
  }
  int TabFirstScreen(int) override { return 0; }
  int TabStartRender(int) override { return 0; }
  int TabDocumentComplete(const TabDocumentCompleteInfo*) override { return 0; }
  int TabPageEnd() override {
    if (ChartBenchTally* tally = Tally()) {
      tally->page_ends.fetch_add(1);
      tally->page_ends.notify_all();
    }
    return 0;
  }
};

CountingTab g_tab;

}  // namespace

extern "C" CHART_PLUGIN_EXPORT int CreateTabInterface(GtkWidget*, int, GtkWidget**, IChartTab** tab_object) {
  *tab_object = &g_tab;
  return 0;
}
