/* A tab object written in C against the plug-in header, for the test that
 * the host's slot calls reach a C plug-in's table. */

#include "outside/plugins/chart_plugin_api.h"

static int g_last_element = -1;
static int g_page_ends = 0;

static int CElement(IChartTab* self, const _HttpHookElementA* element) {
  (void)self;
  g_last_element = element->id;
  return 0;
}
static int CMilliseconds(IChartTab* self, int milliseconds) {
  (void)self;
  (void)milliseconds;
  return 0;
}
static int CDocumentComplete(IChartTab* self, const TabDocumentCompleteInfo* info) {
  (void)self;
  g_last_element = info->milliseconds;
  return 0;
}
static int CPageEnd(IChartTab* self) {
  (void)self;
  ++g_page_ends;
  return 0;
}

static const IChartTabSlots kSlots = {CElement, CMilliseconds, CMilliseconds, CDocumentComplete, CPageEnd};
static IChartTab g_tab = {&kSlots};

IChartTab* CChartTab(void) { return &g_tab; }
int CChartTabLastElement(void) { return g_last_element; }
int CChartTabPageEnds(void) { return g_page_ends; }
