/*
 * Turns what a script document does and holds into plain strings, so that tests can compare whole
 * sequences and whole documents at once. The recording view logs announcements in the order they
 * arrive. The dump walks the document from its general settings through the steps to the cruise
 * list and hands actions to one shared helper, so both kinds of action print alike. Text values
 * stand in square brackets, which makes empty values and stray spaces visible in a failed
 * comparison.
 */
#pragma once
// Helpers shared by the script module's tests: a view that records every
// announcement, and a full text dump of a document for comparisons.

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "script/script_document.h"
#include "script/script_view.h"

namespace script_manager::testing {

// Each callback becomes one short entry: a plus sign for inserted, a tilde for changed, a minus
// sign for removed, followed by the index. Inserting step 2 is logged as "step+2". Tests read the
// entries from calls, which is never cleared here, so a test that wants only later events has to
// clear it itself.
class RecordingView : public IScriptView {
 public:
  void OnScriptLoaded() override { Add("loaded"); }
  void OnScriptChanged() override { Add("changed"); }
  void OnScriptUnloaded() override { Add("unloaded"); }
  void OnStepInserted(int step) override { Add("step+" + std::to_string(step)); }
  void OnStepChanged(int step) override { Add("step~" + std::to_string(step)); }
  void OnStepRemoved(int step) override { Add("step-" + std::to_string(step)); }
  void OnActionInserted(int step, int action) override { Add(Pair("action+", step, action)); }
  void OnActionChanged(int step, int action) override { Add(Pair("action~", step, action)); }
  void OnActionRemoved(int step, int action) override { Add(Pair("action-", step, action)); }
  void OnCruiseListSet() override { Add("cruise set"); }
  void OnCruiseListDropped() override { Add("cruise dropped"); }
  void OnCruiseActionInserted(int action) override { Add("cruise+" + std::to_string(action)); }
  void OnCruiseActionChanged(int action) override { Add("cruise~" + std::to_string(action)); }
  void OnCruiseActionRemoved(int action) override { Add("cruise-" + std::to_string(action)); }

  std::vector<std::string> calls;

 private:
  // Puts the step before the action: Pair("action~", 0, 3) gives "action~0.3". The dot keeps step
  // 1, action 12 apart from step 11, action 2.
  static std::string Pair(const char* what, int step, int action) {
    return what + std::to_string(step) + "." + std::to_string(action);
  }
  void Add(std::string call) { calls.push_back(std::move(call)); }
};

// Binary mode writes the bytes as given, so on Windows a line feed is not widened to a carriage
// return and line feed. The stream is a temporary that closes at the end of the statement, so the
// file is complete when the function returns. An existing file is replaced.
inline void WriteTextFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// An empty list prints only its name and colon, while a list holding one empty string prints "
// []", so the two stay distinguishable.
inline void DumpList(std::ostream& out, const char* name, const std::vector<std::string>& items) {
  out << name << ":";
  for (const std::string& item : items) out << " [" << item << "]";
  out << "\n";
}

// A missing locator prints "none", which differs from a locator that exists but has no pairs: that
// one still prints its window and frame.
inline void DumpLocator(std::ostream& out, const char* name, const ActionLocator* locator) {
  out << "    " << name << ":";
  if (locator == nullptr) {
    out << " none\n";
    return;
  }
  out << " window=" << locator->window() << " frame=[" << locator->GetLocatorFrame() << "]";
  for (int i = 0; i < locator->GetLocatorPairCount(); ++i) {
    const LocatorPair pair = locator->GetLocatorPair(i);
    out << " {" << pair.key << "=" << pair.path << "}";
  }
  out << "\n";
}

inline void DumpAction(std::ostream& out, const CAction& action) {
  // Preset to zero so that the dump prints a defined value even if a getter leaves its outputs
  // alone.
  int x = 0, y = 0, bx = 0, by = 0;
  action.GetActionPagePoint(&x, &y);
  action.GetActionBrowserPoint(&bx, &by);
  out << "  action type=[" << action.GetActionType() << "] group=" << action.GetActionGroupId()
      << " enabled=" << action.IsActionEnabled() << " status=" << action.GetActionStatus() << " url=["
      << action.GetActionUrl() << "] method=[" << action.GetActionMethod() << "] post=["
      << action.GetActionPostData() << "] wait=" << action.GetActionWaitTime() << " event=["
      << action.GetActionEvent() << "] xy=" << x << "," << y << " browser_xy=" << bx << "," << by
      << " selected=" << action.GetActionSelectedIndex() << " value=[" << action.GetActionValue()
      << "] script=[" << action.GetActionScript() << "] condition=[" << action.GetActionCondition()
      << "] express=[" << action.GetActionExpress() << "] timeout=" << action.GetActionTimeout() << "\n";
  // The indent is written while the argument is evaluated, and the stream it returns is passed on,
  // so the spaces land before the list's name.
  DumpList(out << "    ", "values", action.GetActionValues());
  out << "    key_codes:";
  for (int code : action.GetActionKeyCodes()) out << " " << code;
  out << "\n";
  DumpList(out << "    ", "urls_on_page_load", action.GetActionUrlsOnPageLoad());
  DumpLocator(out, "locator", action.GetActionLocator());
  DumpLocator(out, "ads_container", action.GetAdsContainerLocator());
}

// Every field the reader can set, in a stable order.
inline std::string DumpScriptDocument(const ScriptDocument& document) {
  std::ostringstream out;
  out << "version=" << document.GetVersionMajor() << "." << document.GetVersionMinor() << " browser=["
      << document.GetScriptBrowser() << "] browser_times=" << document.GetScriptBrowserTimes()
      << " timeout=" << document.GetScriptTimeout() << "\n";
  // Dereferenced without a check: the document must have its options, just as every step below
  // must have its configuration.
  const capture::BrowserOptions& options = *document.GetScriptOptions();
  out << "options popup=" << options.GetBlockPopup() << " cache=" << options.GetClearCache()
      << " compression=" << options.GetDisableCompression() << " script=" << options.GetRunScript()
      << " java=" << options.GetRunJava() << " dl_activex=" << options.GetDownloadActiveX()
      << " run_activex=" << options.GetRunActiveX() << " uihandler=" << options.GetImplementDocHostUIHandler()
      << " speed=" << options.GetSpeedLimit() << " modify=[" << options.GetModify() << "]\n";
  for (const auto& [deamon, host] : options.GetCustomHosts())
    out << "  host [" << deamon << "]=[" << host << "]\n";
  for (const auto& [name, value] : options.GetCustomHeaders())
    out << "  header [" << name << "]=[" << value << "]\n";
  // Steps print in document order, each followed by its own actions, so moving a step or an action
  // changes the dump.
  for (int s = 0; s < document.GetStepCount(); ++s) {
    const ScriptStep& step = *document.GetStepAt(s);
    const StepConfig& config = *step.GetStepConfig();
    out << "step id=[" << step.GetStepId() << "] name=[" << step.GetStepName()
        << "] timeout=" << step.GetStepTimeout() << "\n  config data=[" << config.GetReturnData()
        << "] header=[" << config.GetReturnHeader() << "] screenshot=[" << config.GetScreenshot()
        << "] scroll=" << config.GetAutoScroll() << " redirect=" << config.GetAllowRedirection()
        << " slow=" << config.GetSlowThreshold() << " slow_count=" << config.GetReturnSlowCount()
        << " error_count=" << config.GetReturnErrorCount() << " height=" << config.GetFirstScreenHeight()
        << "\n";
    DumpList(out << "  ", "filter_urls", config.GetFilterUrls());
    DumpList(out << "  ", "white_list", config.GetWhiteListUrls());
    DumpList(out << "  ", "keywords", config.GetKeywords());
    for (int a = 0; a < step.GetActionCount(); ++a) DumpAction(out, *step.GetActionAt(a));
  }
  // The heading depends on the list existing, not on its having actions, so an empty cruise list
  // and no cruise list give different dumps.
  if (const CruiseList* cruise = document.GetCruiseList()) {
    out << "cruise\n";
    for (int a = 0; a < cruise->GetCruiseActionCount(); ++a) DumpAction(out, *cruise->GetCruiseActionAt(a));
  }
  return out.str();
}

}  // namespace script_manager::testing
