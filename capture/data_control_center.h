#pragma once
// DataControlCenter: the data hub. Keeps every data item of the run (captured
// and opened), files the interception library's elements and the page
// milestones into the current item through the play-state strategy, and
// feeds the chart host and the data pane.
//
// Threads and the lock: the interception library calls the sink on its own
// threads; everything else runs on the window thread. One re-entrant lock,
// lock(), guards the items, the current and shown indexes, the strategy and
// every page's fields; every operation below takes it, and whoever reads
// items() or a page's fields elsewhere holds it.
//
// Lock order: the interception library's lock (held while it delivers to
// the sink), then this lock, then a page's screenshot list, then the chart
// queue. So nobody holds this lock while calling a function of the
// interception library that waits for a delivery (attach, detach,
// SetHttpHook, HttpHook_Init, HttpHook_Release), nor while showing a modal
// box or running any nested main loop, whose page events start and release
// the capture; nor while drawing a whole-page picture, which takes seconds.
//
// Milestone pictures: when the snapshot source can take its picture on
// another thread (ISnapShot::PrepareSnapShot), the milestone's time is
// stored at once and its picture is taken, written and filed on the hub's
// picture thread, one milestone after another in the order they came, so
// that the window thread never waits for a page to be drawn. The chart
// output then hears every event in its order, a milestone's only once its
// picture is filed (events behind a picture on its way wait with it).
// Otherwise the picture is taken at once, before the lock is taken.
//
// Ownership: owns the strategy, the items (shared with whoever holds
// them) and the picture thread, which it ends when it goes; borrows the
// three outputs.

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "capture/data_item.h"
#include "capture/output_interfaces.h"
#include "capture/play_state_deal.h"
#include "outside/hook/http_hook.h"

namespace capture {

class DataControlCenter : public IOutputBrowserInfo, public IDataListener, public IHttpElementSink {
 public:
  DataControlCenter();
  ~DataControlCenter() override;
  DataControlCenter(const DataControlCenter&) = delete;
  DataControlCenter& operator=(const DataControlCenter&) = delete;

  std::recursive_mutex& lock() const { return mutex_; }

  // Wiring, window thread.
  void SetChartOutput(IOutputBrowserInfo* output);
  void SetDataListOutput(IUpdataHistoryDataShow* output);
  void SetSnapShotSource(ISnapShot* source);
  void SetCompletionListener(ICompletionListener* listener);
  // Replaces (and deletes) the strategy.
  void SetStrategy(std::unique_ptr<IPlayStateDeal> strategy);

  // The interception library's sink: files the element when a capture
  // period is open, else drops it with 0.
  int OnHttpElement(const _HttpHookElementA* element) override;
  int OnHttpElement2(const _HttpHookElementA* element) override;

  // Page output, through the strategy; -1 without one.
  int OutputElement(const _HttpHookElementA* element) override;
  int OutputFirstScreen(int milliseconds) override;
  int OutputStartRender(int milliseconds) override;
  int OutputDocumentComplete(const DocumentCompleteInfo* info) override;
  int OutputTitle(const char* title) override;
  void ResetOutput() override {}

  void OnPageFinished(int code) override;
  void OnPageResult(const void* result) override;

  // A new item made by the strategy (null without one).
  std::shared_ptr<DataItem> NewDataItem();
  // Removes the item (found by identity) and moves the indexes; false when
  // it is not in the list.
  bool RemoveDataItem(const std::shared_ptr<DataItem>& item);
  // Appends a page to the current item and makes it that item's current page.
  void AppendPage(std::shared_ptr<PageElement2> page);
  // Appends an opened item; the indexes stay.
  void AppendDataItem(std::shared_ptr<DataItem> item);
  // The shown item's current page, or null.
  std::shared_ptr<PageElement2> GetShownPage();
  // The current item, or null. An index left outside the list yields null
  // and moves to the last item.
  std::shared_ptr<DataItem> GetCurrentDataItem();

  // Files the picture of a milestone of the current page (kinds of
  // TimingPointKind). Called by the strategies after they store the time,
  // inside the milestone's output call, which took the whole-page picture
  // before it took the lock (a tall page takes seconds to draw, and element
  // filing must not wait for it).
  void CaptureMilestoneScreenshot(int kind);

  // Runs done once every milestone picture asked for so far is filed and
  // the chart events behind it are delivered: at once (on this thread) when
  // none is on its way, else on the picture thread.
  void WhenPicturesFiled(std::function<void()> done);
  // Whether milestone pictures are on their way.
  bool PicturesPending() const;

  // Brings the page's result record up to date with its elements when it has
  // new data: milestone times, address, one detail per element record.
  void FillPageResult(PageElement2& page);

  // For the strategies and the panes; hold lock() while using these.
  std::vector<std::shared_ptr<DataItem>>& items() { return items_; }
  int current_index() const { return current_index_; }
  int shown_index() const { return shown_index_; }
  void set_current_index(int index) { current_index_ = index; }
  void set_shown_index(int index) { shown_index_ = index; }
  IPlayStateDeal* strategy() const { return strategy_.get(); }
  // The chart output as the strategies feed it: through the hub, which
  // keeps events behind milestone pictures on their way; null when none is
  // wired.
  IOutputBrowserInfo* chart_output() const;
  IUpdataHistoryDataShow* data_list_output() const { return data_list_output_; }
  ICompletionListener* completion_listener() const { return completion_listener_; }
  // The never-set shared pointer that StorePageResult resets.
  std::shared_ptr<void>& stored_result_holder() { return stored_result_holder_; }

 private:
  int FileDelivered(const _HttpHookElementA* element);
  // Takes the milestone's picture with the lock free, then runs handle with
  // the strategy under the lock, the picture offered to
  // CaptureMilestoneScreenshot.
  template <typename Handle>
  int WithMilestonePicture(int kind, int milliseconds, Handle handle);
  // Prepares (or, from a source that cannot wait, takes) the whole-page
  // picture a milestone of the current page at that time needs; nothing
  // without a page or a source, or when the milestone will share the
  // picture of the one before it.
  std::pair<SnapShotTaker, std::unique_ptr<image::Bitmap>> PrepareMilestonePicture(int kind, int milliseconds);

  class ChartRelay;
  struct PictureJob;
  // One thing for the chart output, in order: an event, a picture job to
  // wait for, or a call once what is before it is done.
  struct RelayStep {
    std::function<void(IOutputBrowserInfo&)> event;
    std::shared_ptr<PictureJob> job;
    std::function<void()> when_done;
  };
  // Lock held. Delivers at once what need not wait.
  void QueueStep(RelayStep step);
  void DrainSteps();
  void QueuePictureJob(std::shared_ptr<PictureJob> job);
  void RunPictureThread();
  // Takes the job's picture, writes it and files it into its page, or files
  // the entry it shares; no lock of the hub held.
  static void FilePicture(PictureJob& job);

  mutable std::recursive_mutex mutex_;
  IOutputBrowserInfo* chart_output_ = nullptr;
  IUpdataHistoryDataShow* data_list_output_ = nullptr;
  ISnapShot* snapshot_source_ = nullptr;
  ICompletionListener* completion_listener_ = nullptr;
  std::shared_ptr<void> stored_result_holder_;
  std::unique_ptr<IPlayStateDeal> strategy_;
  int current_index_ = -1;
  int shown_index_ = -1;
  std::vector<std::shared_ptr<DataItem>> items_;
  std::unique_ptr<image::Bitmap> offered_picture_;  // during one milestone call
  SnapShotTaker offered_taker_;                     // during one milestone call

  std::unique_ptr<ChartRelay> relay_;
  std::deque<RelayStep> steps_;  // under the hub's lock

  std::mutex jobs_lock_;  // guards the three below; taken after the hub's lock
  std::condition_variable jobs_ready_;
  std::deque<std::shared_ptr<PictureJob>> jobs_;
  bool stopping_ = false;
  std::thread picture_thread_;  // started with the first job
};

}  // namespace capture
