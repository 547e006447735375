/* The plug-in header compiled as C: the sizes and offsets C code sees, and
 * a filter text written from C, for the test that both languages agree. */

#include "outside/plugins/chart_plugin_api.h"

size_t CSizeOfFilterRecord(void) { return sizeof(TabFilterRecord); }
size_t COffsetOfNsText(void) { return offsetof(TabFilterRecord, ns_include) + offsetof(TabFilterPair, text); }
size_t CSizeOfElement(void) { return sizeof(_HttpHookElementA); }
size_t CSizeOfBitmap(void) { return sizeof(ChartBitmap); }

void CWriteNsText(TabFilterRecord* record, const char* text) {
  record->ns_include.on = 1;
  TabFilterSetText(&record->ns_include, text);
}

/* An export as a plug-in in C would declare it. */
int CreateTabInterfaceInC(GtkWidget* owner, int tab_id, GtkWidget** page_window, IChartTab** tab_object) {
  (void)owner;
  (void)tab_id;
  *page_window = NULL;
  *tab_object = NULL;
  return 0;
}
