// A chart plug-in for the host's tests: records every call in the test
// program's journal and acts as its mode says (chart_test_journal.h). Built
// once per plug-in name (CHART_TEST_PLUGIN_NAME); with
// CHART_TEST_PLUGIN_WITHOUT_TAB it lacks CreateTabInterface.

#include <dlfcn.h>

#include <atomic>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>

#include "app/chart_testing/chart_test_journal.h"
#include "outside/plugins/chart_plugin_api.h"

namespace {

const char kName[] = CHART_TEST_PLUGIN_NAME;

// Finds the journal by symbol name at run time, so the plug-in need not link to the test program;
// the program must export ChartTestJournalInstance for dlsym to see it. The lookup is done once
// and kept. Without the symbol the result is null and Record does nothing.
chart_testing::ChartTestJournal* Journal() {
  using Instance = chart_testing::ChartTestJournal* (*)();
  static const auto instance = reinterpret_cast<Instance>(dlsym(RTLD_DEFAULT, "ChartTestJournalInstance"));
  return instance != nullptr ? instance() : nullptr;
}

void Record(const std::string& call) {
  if (auto* journal = Journal()) journal->Record(kName, call);
}

// The mode is read afresh at each call, so a change takes effect while the plug-in is loaded.
// Without a journal no mode is on, which is why the Block calls behind a mode check use Journal()
// without a null test.
bool InMode(const char* mode) {
  auto* journal = Journal();
  return journal != nullptr && journal->Mode(kName) == mode;
}

std::string Text(const char* text) { return text != nullptr ? text : "(null)"; }

// Borrowed from the host between TabSetIScore and TabRelease; null outside that span.
IScore* g_score = nullptr;

// The "scoreloop" mode's reporter: a thread of the plug-in that reports
// scores (-1, not journaled) from TabSetIScore until TabRelease.
std::atomic<bool> g_scoring{false};
std::thread g_scorer;

// Needs g_score to be set already, as the thread uses it without a null check.
void StartScoring() {
  g_scoring = true;
  g_scorer = std::thread([] {
    // The first score is reported before "scoring" is recorded, so that entry means one SetScore
    // call has already returned.
    g_score->SetScore(-1);
    Record("scoring");
    while (g_scoring) g_score->SetScore(-1);
  });
}

// The flag must fall before the join, or the loop would never end. In other modes no thread was
// started, joinable() is false and nothing happens.
void StopScoring() {
  g_scoring = false;
  if (g_scorer.joinable()) g_scorer.join();
}

class JournalTab : public IChartTab {
 public:
  int TabElement(const _HttpHookElementA* element) override {
    // The call is recorded before the mode acts, so the journal has the entry even when the call
    // then blocks or throws.
    Record("TabElement " + std::to_string(element->id) + " " + Text(element->url));
    if (InMode("block")) Journal()->Block();
    if (InMode("throw")) throw std::runtime_error("chart plug-in failure");
    if (InMode("score") && g_score != nullptr) g_score->SetScore(element->id);
    return 0;
  }
  int TabFirstScreen(int milliseconds) override {
    Record("TabFirstScreen " + std::to_string(milliseconds));
    return 0;
  }
  int TabStartRender(int milliseconds) override {
    Record("TabStartRender " + std::to_string(milliseconds));
    return 0;
  }
  int TabDocumentComplete(const TabDocumentCompleteInfo* info) override {
    Record("TabDocumentComplete " + std::to_string(info->milliseconds) + " " + Text(info->url));
    return 0;
  }
  int TabPageEnd() override {
    Record("TabPageEnd");
    return 0;
  }
};

#ifndef CHART_TEST_PLUGIN_WITHOUT_TAB
// One static object without state serves each CreateTabInterface call; the caller borrows it and
// must not delete it.
JournalTab g_tab;
#endif

// A text that fills the buffer to its last byte, ending in the first two
// bytes of a three-byte character.
void FillWithoutTerminator(char* buffer, size_t size) {
  // With a size of 8 this gives six 'x' and the two bytes, with no zero at the end, so a reader
  // has to bound the length itself.
  std::memset(buffer, 'x', size);
  buffer[size - 2] = '\xE5';
  buffer[size - 1] = '\x9B';
}

// Runs when dlclose unloads the library, or at process exit if it is still loaded.
__attribute__((destructor)) void OnUnload() { Record("unload"); }

}  // namespace

extern "C" {

CHART_PLUGIN_EXPORT int TabInit(void) {
  Record("TabInit");
  return 0;
}

CHART_PLUGIN_EXPORT int TabReset(void) {
  Record("TabReset");
  return 0;
}

#ifndef CHART_TEST_PLUGIN_WITHOUT_TAB
CHART_PLUGIN_EXPORT int CreateTabInterface(GtkWidget*, int tab_id, GtkWidget**, IChartTab** tab_object) {
  Record("CreateTabInterface " + std::to_string(tab_id));
  // In "notab" mode the call still returns 0 but leaves *tab_object as the caller set it: success
  // without an object.
  if (!InMode("notab")) *tab_object = &g_tab;
  return 0;
}
#endif

CHART_PLUGIN_EXPORT int GetMyTabTip(char* buffer) {
  Record("GetMyTabTip");
  if (InMode("longtexts"))
    FillWithoutTerminator(buffer, CHART_TAB_TIP_SIZE);
  else
    std::strcpy(buffer, kName);
  return 0;
}

CHART_PLUGIN_EXPORT int GetMyTabIcon(char* buffer) {
  Record("GetMyTabIcon");
  if (InMode("longtexts"))
    FillWithoutTerminator(buffer, CHART_TAB_ICON_SIZE);
  else
    std::strcpy(buffer, "file='default_icon.png'");
  return 0;
}

CHART_PLUGIN_EXPORT int TabSave(void) {
  Record("TabSave");
  return 0;
}

CHART_PLUGIN_EXPORT int TabLoad(void) {
  Record("TabLoad");
  return 0;
}

CHART_PLUGIN_EXPORT int TabSetIScore(IScore* score) {
  Record("TabSetIScore");
  // Stored before StartScoring, whose thread reads it at once.
  g_score = score;
  if (InMode("scoreloop")) StartScoring();
  return 0;
}

CHART_PLUGIN_EXPORT int TabSetScore(int score) {
  // Negative scores are dropped, so the loop's -1 cannot flood the journal; 0 and above are
  // recorded.
  if (score >= 0) Record("TabSetScore " + std::to_string(score));
  return 0;
}

CHART_PLUGIN_EXPORT int TabRelease(void) {
  Record("TabRelease");
  // The thread is joined before g_score is cleared, since it calls through that pointer on each
  // turn of its loop.
  StopScoring();
  g_score = nullptr;
  return 0;
}

CHART_PLUGIN_EXPORT int TabSetFilter(int reserved, const TabFilterRecord* filter) {
  Record("TabSetFilter " + std::to_string(reserved) + " " + std::to_string(filter->url_include.on) + " " +
         filter->url_include.text + " " + filter->ns_include.text);
  return 0;
}

CHART_PLUGIN_EXPORT int SetLxrData(const ChartBitmap* thumbnail, const char* label, const char* image_path) {
  Record("SetLxrData " + std::to_string(thumbnail->width) + "x" + std::to_string(thumbnail->height) + " " +
         Text(label) + " " + Text(image_path));
  // Blocks after recording, so the entry is already in the journal while the call is held.
  if (InMode("blockpicture")) Journal()->Block();
  return 0;
}

}  // extern "C"
