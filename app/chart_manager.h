#pragma once
// ChartManager: the host of the chart plug-ins. Loads the plug-in libraries,
// builds one chart tab per plug-in, and streams the page shown in the data
// pane into them: elements, milestones (with their pictures through
// SetLxrData), page ends and request filters are deep-copied into a queue
// and delivered one at a time, in posting order, on an output thread; scores
// are relayed at once on the reporting thread.
//
// Threads:
// - Window thread: loading, tab building, ResetOutput, StopOutputThread,
//   SetFilter, UnloadChartPlugins, destruction.
// - Any thread: the posts (OutputElement ... OutputDocumentComplete,
//   PostChartEvent) and SetScore.
// - The output thread: every delivery but TabSetScore.
// The queue lock guards the queue and its wake-up state and is the innermost
// lock of the program (posts come in under the data hub's lock); it is never
// held while a plug-in is called. A milestone post takes the hub's lock to
// find the shown page and its times. The output thread never takes the hub's
// lock (the hub resets the host while holding it, and a reset waits for the
// output thread); it takes a page's screenshot-list lock only to read or
// fill its entries. The plug-in list is written only while no output thread
// runs.
//
// Stopping the output thread waits until the plug-in call it is in returns.
// While it waits on a thread that owns the GLib main context, it keeps
// running that context, so a plug-in that waits on the window thread does
// not dead-lock it and the windows stay responsive. A ResetOutput or
// StopOutputThread entered from a handler run by that wait only drains the
// queue; the call that is waiting finishes the work.
//
// Ownership: owns the plug-in records and the queued events; borrows the
// data hub, which must outlive it.

#include <atomic>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <glib.h>

#include "app/chart_event.h"
#include "capture/output_interfaces.h"
#include "outside/plugins/chart_plugin_api.h"

namespace capture {
class DataControlCenter;
struct PageElement2;
}  // namespace capture

namespace app {

class TabControlUI;

// The page output as the chart host takes it, with three calls of its own
// that this program never makes use of.
class IChart : public capture::IOutputBrowserInfo {
 public:
  virtual void ChartReserved1(int value) = 0;
  virtual void ChartReserved2(int value) = 0;
  virtual void ChartReserved3(int value) = 0;
};

// The request filter of the filter dialog.
class ITabFilter {
 public:
  virtual ~ITabFilter() = default;
  virtual int SetFilter(int reserved, const TabFilterRecord* filter) = 0;
};

// One loaded plug-in: its library, file name, tab object and exports (each
// null when the library lacks it).
struct ChartPluginRecord {
  static constexpr size_t kFileNameSize = 100;

  void* module = nullptr;
  char file_name[kFileNameSize] = {};
  IChartTab* tab_object = nullptr;
  TabInitFn TabInit = nullptr;
  TabResetFn TabReset = nullptr;
  CreateTabInterfaceFn CreateTabInterface = nullptr;
  GetMyTabTipFn GetMyTabTip = nullptr;
  GetMyTabIconFn GetMyTabIcon = nullptr;
  TabSaveFn TabSave = nullptr;
  TabLoadFn TabLoad = nullptr;
  TabSetIScoreFn TabSetIScore = nullptr;
  TabSetScoreFn TabSetScore = nullptr;
  TabReleaseFn TabRelease = nullptr;
  TabSetFilterFn TabSetFilter = nullptr;
  SetLxrDataFn SetLxrData = nullptr;
  // Score relays in this plug-in's TabSetScore now; under the manager's
  // plug-in lock.
  int relays = 0;
};

class ChartManager : public IChart, public IScore, public ITabFilter {
 public:
  // The plug-ins, in load order (which is also the order of their tabs).
  static constexpr const char* kPluginFiles[] = {
      "Scorecard.so", "Itemgraph.so", "Verdictgraph.so", "Linkcascadegap.so", "Linkcascade.so",
      "Hostsplit.so", "Kindsplit.so", "Resolvegraph.so",  "Snapgraph.so"};

  // hub: where milestone pictures are found (its shown page); null: never a
  // shown page.
  explicit ChartManager(capture::DataControlCenter* hub);
  ~ChartManager() override;
  ChartManager(const ChartManager&) = delete;
  ChartManager& operator=(const ChartManager&) = delete;

  // Loads the plug-ins from "plugins/" beside the program (or folder), in
  // the order of kPluginFiles; a library that does not load is skipped.
  // Each gets TabInit. Returns 0.
  int LoadChartPlugins();
  int LoadChartPlugins(const std::filesystem::path& folder);

  // Builds the chart tabs into strip, once per host: tip, icon, tab object
  // and page window of each plug-in that exports CreateTabInterface (tab
  // ids from CHART_FIRST_TAB_ID), then its TabReset and TabSetIScore; the
  // first tab is selected. owner is the main window's widget (may be null).
  void AddChartTabs(TabControlUI* strip, GtkWidget* owner);

  // Posts with deep copies; any thread. Each returns 0.
  int OutputElement(const _HttpHookElementA* element) override;
  int OutputFirstScreen(int milliseconds) override;
  int OutputStartRender(int milliseconds) override;
  int OutputDocumentComplete(const capture::DocumentCompleteInfo* info) override;
  // The title is not charted; returns 0.
  int OutputTitle(const char* title) override;
  // Drains the queue, replaces the output thread and resets every plug-in.
  void ResetOutput() override;
  void ChartReserved1(int) override {}
  void ChartReserved2(int) override {}
  void ChartReserved3(int) override {}

  // Relays the score to every plug-in's TabSetScore on the calling thread;
  // a plug-in being unloaded is already out of the relay.
  int SetScore(int score) override;
  // Posts the filter; starts the output thread when none runs. Window
  // thread. Returns 0.
  int SetFilter(int reserved, const TabFilterRecord* filter) override;

  // Queues an event (a page end, say) and wakes the output thread.
  void PostChartEvent(ChartEvent event);

  // Drains the queue, stops the output thread and ends the page in every
  // tab object.
  void StopOutputThread();
  // TabRelease and unload of every plug-in, in load order (the output thread
  // is stopped first if it still runs). Plug-ins not yet released may go on
  // reporting scores meanwhile.
  void UnloadChartPlugins();

  const std::vector<std::unique_ptr<ChartPluginRecord>>& plugins() const { return plugins_; }
  bool HasOutputThread() const { return output_thread_.joinable(); }

 private:
  int LoadChartPlugin(const std::filesystem::path& folder, const char* file_name);
  void StartOutputThread();
  // Drains the queue and ends the output thread; false when this call came
  // in while another stop waits (the queue is then only drained).
  bool StopOutputThreadOnly();
  void WaitForOutputThreadEnd();
  void DrainChartQueue();
  void SignalQueueEvent();

  void OutputElementThread();
  void DispatchChartEvent(const ChartEvent& event);
  void DeliverElement(const _HttpHookElementA& element);
  void DeliverFilter(const TabFilterRecord& filter);
  void DeliverPageEnd();
  void DeliverMilestone(ChartEventKind kind, int milliseconds, const TabDocumentCompleteInfo* document,
                        const ShownMilestonePage& shown);
  // SetLxrData of one plug-in for the shown page's picture of the
  // milestone, with the milestones it fills in first.
  void OfferMilestonePicture(const ChartPluginRecord& record, const ShownMilestonePage& shown, ChartEventKind kind);
  // The shown page and its times, for a milestone being posted.
  ShownMilestonePage ShownPageNow() const;

  capture::DataControlCenter* const hub_;
  // Changed only on the window thread while no output thread runs. Score
  // relays, which come from any thread, take the lock only to pick their
  // plug-ins and count themselves in each (ChartPluginRecord::relays), and
  // call the plug-ins without it: plug-ins that report scores without pause
  // from threads of their own never hold the lock against an unload, which
  // takes a plug-in out of the list and then waits, on relays_done_, until
  // no relay is still in it.
  std::mutex plugins_lock_;
  std::condition_variable relays_done_;
  std::vector<std::unique_ptr<ChartPluginRecord>> plugins_;
  bool tabs_built_ = false;

  std::mutex queue_lock_;
  std::condition_variable queue_wakeup_;
  bool queue_event_ = false;  // the manual-reset queue event; under queue_lock_
  std::deque<ChartEvent> queue_;

  std::atomic<int> stop_flag_{0};
  std::atomic<bool> output_thread_ended_{false};
  // The main context a stopper runs while it waits, or null.
  std::atomic<GMainContext*> wake_context_{nullptr};
  std::thread output_thread_;  // window thread only
  bool stopping_ = false;      // window thread only: a stop is waiting
};

}  // namespace app
