// The twelve exports of a chart plug-in and its tab object, forwarding to
// the library's one ChartPlugin (plugin_entry.h). Linked into every plug-in.

#include <string>

#include "outside/plugins/chart_plugin_api.h"
#include "outside/plugins/picture_copy.h"
#include "outside/plugins/plugin_entry.h"

namespace {

// Holds no state: each call goes to the library's one plug-in, so a single object can serve every
// page that is created.
class ChartTab : public IChartTab {
 public:
  int TabElement(const _HttpHookElementA* element) override {
    chart::ThisPlugin().OnElement(element);
    return 0;
  }
  int TabFirstScreen(int milliseconds) override {
    chart::ThisPlugin().OnFirstScreen(milliseconds);
    return 0;
  }
  int TabStartRender(int milliseconds) override {
    chart::ThisPlugin().OnStartRender(milliseconds);
    return 0;
  }
  int TabDocumentComplete(const TabDocumentCompleteInfo* info) override {
    // Without a record there is neither a time nor an address to pass on, so the event is dropped.
    if (info != nullptr) chart::ThisPlugin().OnDocumentComplete(info->milliseconds, info->url);
    return 0;
  }
  int TabPageEnd() override {
    chart::ThisPlugin().OnPageEnd();
    return 0;
  }
};

ChartTab the_tab;

// The dialog's seven pairs, in their order; a missing record filters nothing.
chart::ElementFilter FilterOf(const TabFilterRecord* record) {
  chart::ElementFilter filter;
  if (record == nullptr) return filter;
  // Stops the build when the two pair counts differ, since the loop below indexes both sides with
  // the same i.
  static_assert(TAB_FILTER_PAIR_COUNT == chart::kFilterPairCount);
  // The position in this array is the index in the filter's on and text arrays, so reordering it
  // would attach texts to the wrong conditions.
  const TabFilterPair* pairs[TAB_FILTER_PAIR_COUNT] = {&record->element_type,
                                                       &record->response_code,
                                                       &record->url_include,
                                                       &record->request_header_include,
                                                       &record->response_header_include,
                                                       &record->element_type_include,
                                                       &record->ns_include};
  for (int i = 0; i < TAB_FILTER_PAIR_COUNT; ++i) {
    filter.on[i] = pairs[i]->on != 0;
    // Copies by length, so the text needs no terminating zero. A null text leaves the entry empty,
    // while its on flag is still taken over.
    if (pairs[i]->text != nullptr) filter.text[i].assign(pairs[i]->text, pairs[i]->length);
  }
  return filter;
}

}  // namespace

extern "C" {

CHART_PLUGIN_EXPORT int TabInit(void) {
  chart::ThisPlugin().Init();
  return 0;
}

CHART_PLUGIN_EXPORT int TabReset(void) {
  chart::ThisPlugin().Reset();
  return 0;
}

// Either output pointer may be null and is then skipped. The return value is 0 even when no page
// was made; the caller sees that from the null window and null tab object.
CHART_PLUGIN_EXPORT int CreateTabInterface(GtkWidget* /*owner*/, int tab_id, GtkWidget** page_window,
                                           IChartTab** tab_object) {
  GtkWidget* page = chart::ThisPlugin().CreatePage(tab_id);
  if (page_window != nullptr) *page_window = page;
  if (tab_object != nullptr) *tab_object = page != nullptr ? &the_tab : nullptr;
  return 0;
}

CHART_PLUGIN_EXPORT int GetMyTabTip(char* buffer) {
  // The caller passes no size, so its buffer must hold at least CHART_TAB_TIP_SIZE bytes.
  chart::ThisPlugin().CopyTip(buffer, CHART_TAB_TIP_SIZE);
  return 0;
}

CHART_PLUGIN_EXPORT int GetMyTabIcon(char* buffer) {
  chart::ThisPlugin().CopyIcon(buffer, CHART_TAB_ICON_SIZE);
  return 0;
}

// Saving and loading do nothing here and report 0 like the other exports.
CHART_PLUGIN_EXPORT int TabSave(void) { return 0; }
CHART_PLUGIN_EXPORT int TabLoad(void) { return 0; }

CHART_PLUGIN_EXPORT int TabSetIScore(IScore* score) {
  // The function keeps the bare pointer, so the score object must stay alive until the sink is
  // replaced or no longer called. Null installs an empty function. Both branches spell out
  // std::function because a lambda and an empty function share no type the conditional could pick
  // by itself.
  chart::ThisPlugin().SetScoreSink(
      score != nullptr ? std::function<int(int)>([score](int value) { return score->SetScore(value); })
                       : std::function<int(int)>());
  return 0;
}

CHART_PLUGIN_EXPORT int TabSetScore(int score) {
  chart::ThisPlugin().ReceiveScore(score);
  return 0;
}

CHART_PLUGIN_EXPORT int TabRelease(void) {
  chart::ThisPlugin().Release();
  return 0;
}

CHART_PLUGIN_EXPORT int TabSetFilter(int /*reserved*/, const TabFilterRecord* filter) {
  // FilterOf turns a null record into an empty filter, so passing null removes the previous
  // conditions.
  chart::ThisPlugin().OnFilter(FilterOf(filter));
  return 0;
}

CHART_PLUGIN_EXPORT int SetLxrData(const ChartBitmap* thumbnail, const char* label, const char* image_path) {
  // The thumbnail is copied before it is handed on, so the plug-in does not depend on the host's
  // pixels after this call returns.
  chart::ThisPlugin().OnPicture(chart::CopyPicture(thumbnail, label, image_path));
  return 0;
}

}  // extern "C"
