/*
 * Passes the events of a page load to the current strategy and relays chart events in order with
 * the pictures of its milestones. A milestone call prepares its picture before locking and offers
 * it while the strategy runs; CaptureMilestoneScreenshot then files it at once or queues a job for
 * the picture thread. Chart events raised behind an unfinished picture wait in steps_ until that
 * thread has filed it. mutex_ guards the hub's state and is locked again by nested calls on the
 * same thread; jobs_lock_ guards the job queue and, where both are held, is taken second.
 */
#include "capture/data_control_center.h"

#include <algorithm>
#include <optional>
#include <string>

#include "capture/owned_hook_element.h"
#include "capture/screenshot_list.h"

namespace capture {

// One picture on its way, shared by its place in steps_ and the picture thread's queue. Either
// shared_kind or take is set, not both.
struct DataControlCenter::PictureJob {
  // Keeps the page alive until the picture is filed, even if its data item is removed meanwhile.
  std::shared_ptr<PageElement2> page;
  int kind = 0;
  int shared_kind = 0;  // not 0: the milestone shares the picture of this one
  SnapShotTaker take;
  bool filed = false;  // under the hub's lock
};

namespace {

// The texts are set one by one from the source's pointers, so a queued event can use the copy
// after the delivered record is gone.
OwnedHookElement CopyOfElement(const _HttpHookElementA& element) {
  OwnedHookElement copy;
  copy.numbers() = element;
  for (size_t i = 0; i < kHookTextCount; ++i) {
    copy.SetText(static_cast<HookText>(i), element.*OwnedHookElement::kTextFields[i]);
  }
  return copy;
}

}  // namespace

// Runs on the picture thread with neither lock held. Jobs run one at a time in queue order, so the
// milestone whose picture is shared has been dealt with before the one that shares it.
void DataControlCenter::FilePicture(PictureJob& job) {
  ScreenshotList& list = job.page->screenshots;
  auto reuse = [&](int earlier_kind) {
    ScreenshotEntry earlier;
    list.GetScreenshotEntry(earlier_kind, &earlier);
    AddScreenshotFromFile(list, job.kind, earlier.image_path);
  };
  if (job.shared_kind != 0) return reuse(job.shared_kind);
  std::unique_ptr<image::Bitmap> bitmap = job.take ? job.take() : nullptr;
  // The job is still referenced from steps_, so the taker is dropped here rather than kept until
  // the step is drained.
  job.take = nullptr;
  if (bitmap && !bitmap->empty()) {
    const std::string path = WriteTemporaryMilestonePicture(*bitmap);
    if (!path.empty()) AddScreenshotFromBitmap(list, path, job.kind, *bitmap);
  } else if (job.kind == kStartRenderPoint) {
    // Looks up the milestone's own kind, so a start render without a picture still gets an entry.
    // Other kinds get none, and neither does a picture that could not be written.
    reuse(kStartRenderPoint);
  }
}

// The chart output as the strategies see it: each event goes straight on
// while no picture is on its way, else (copied) behind it.
class DataControlCenter::ChartRelay : public IOutputBrowserInfo {
 public:
  explicit ChartRelay(DataControlCenter& hub) : hub_(hub) {}

  int OutputElement(const _HttpHookElementA* element) override {
    // The first callable uses the caller's pointer and runs at once; the second carries its own
    // copy for later. The copy sits in a shared_ptr because steps must be copyable.
    return Route([&](IOutputBrowserInfo& out) { return out.OutputElement(element); },
                 [copy = element ? std::make_shared<OwnedHookElement>(CopyOfElement(*element)) : nullptr](
                     IOutputBrowserInfo& out) { out.OutputElement(copy ? &copy->record() : nullptr); });
  }
  int OutputFirstScreen(int milliseconds) override {
    return Route([&](IOutputBrowserInfo& out) { return out.OutputFirstScreen(milliseconds); },
                 [milliseconds](IOutputBrowserInfo& out) { out.OutputFirstScreen(milliseconds); });
  }
  int OutputStartRender(int milliseconds) override {
    return Route([&](IOutputBrowserInfo& out) { return out.OutputStartRender(milliseconds); },
                 [milliseconds](IOutputBrowserInfo& out) { out.OutputStartRender(milliseconds); });
  }
  int OutputDocumentComplete(const DocumentCompleteInfo* info) override {
    const bool has_info = info != nullptr;
    const int milliseconds = has_info ? info->milliseconds : 0;
    // An optional keeps a null address apart from an empty one when the event is replayed.
    const std::optional<std::string> url =
        has_info && info->url != nullptr ? std::optional<std::string>(info->url) : std::nullopt;
    return Route([&](IOutputBrowserInfo& out) { return out.OutputDocumentComplete(info); },
                 [has_info, milliseconds, url](IOutputBrowserInfo& out) {
                   // Rebuilt for the call only; its url points into the text the callable owns.
                   const DocumentCompleteInfo copy{milliseconds, url ? url->c_str() : nullptr};
                   out.OutputDocumentComplete(has_info ? &copy : nullptr);
                 });
  }
  int OutputTitle(const char* title) override {
    const std::optional<std::string> text = title != nullptr ? std::optional<std::string>(title) : std::nullopt;
    return Route([&](IOutputBrowserInfo& out) { return out.OutputTitle(title); },
                 [text](IOutputBrowserInfo& out) { out.OutputTitle(text ? text->c_str() : nullptr); });
  }
  void ResetOutput() override {
    Route(
        [](IOutputBrowserInfo& out) {
          out.ResetOutput();
          return 0;
        },
        [](IOutputBrowserInfo& out) { out.ResetOutput(); });
  }

 private:
  // Decides under the hub's lock whether an event runs now or waits. An event without a chart
  // output is dropped, and a queued one returns 0 because the output's own answer is not known
  // yet.
  template <typename Now, typename Later>
  int Route(Now now, Later later) {
    std::lock_guard guard(hub_.mutex_);
    if (hub_.chart_output_ == nullptr) return 0;
    // Any waiting step, picture or event, sends this one to the queue; calling straight through
    // would let it overtake them.
    if (hub_.steps_.empty()) return now(*hub_.chart_output_);
    hub_.steps_.push_back(RelayStep{std::move(later), nullptr, nullptr});
    return 0;
  }

  DataControlCenter& hub_;
};

// Callers get the relay and not the real output, so their events cannot bypass the queue; null
// still tells them that there is no chart.
IOutputBrowserInfo* DataControlCenter::chart_output() const {
  return chart_output_ != nullptr ? relay_.get() : nullptr;
}

DataControlCenter::DataControlCenter() : relay_(std::make_unique<ChartRelay>(*this)) {}

DataControlCenter::~DataControlCenter() {
  {
    // Pictures not yet begun are not taken for a hub that goes.
    std::lock_guard guard(jobs_lock_);
    // Set under the lock that the thread's wait uses, so the wake-up below cannot be missed.
    stopping_ = true;
    jobs_.clear();
  }
  jobs_ready_.notify_all();
  // Waits for a picture in progress, whose thread still needs mutex_ and steps_; the destroying
  // thread must therefore not hold mutex_. Steps behind a picture that was never taken are dropped
  // unrun.
  if (picture_thread_.joinable()) picture_thread_.join();
}

// The caller holds mutex_. A picture step waits for its thread, while any other step runs at once
// if nothing is ahead of it.
void DataControlCenter::QueueStep(RelayStep step) {
  if (step.job) {
    steps_.push_back(step);
    QueuePictureJob(step.job);
    return;
  }
  steps_.push_back(std::move(step));
  DrainSteps();
}

// Runs steps from the front up to the first unfiled picture; the caller holds mutex_. With a filed
// picture, a title and an unfiled picture in line, the first two go and the third stays.
void DataControlCenter::DrainSteps() {
  while (!steps_.empty()) {
    if (steps_.front().job && !steps_.front().job->filed) return;
    // Taken off the queue before its callbacks run, since they may re-enter the hub and change
    // steps_.
    RelayStep step = std::move(steps_.front());
    steps_.pop_front();
    // The output is looked up now, not when the event was queued, so a replaced output no longer
    // receives it.
    if (step.event && chart_output_ != nullptr) step.event(*chart_output_);
    if (step.when_done) step.when_done();
  }
}

void DataControlCenter::QueuePictureJob(std::shared_ptr<PictureJob> job) {
  std::lock_guard guard(jobs_lock_);
  if (stopping_) return;
  jobs_.push_back(std::move(job));
  // The thread starts with the first job, so a hub without deferred pictures has none.
  if (!picture_thread_.joinable()) picture_thread_ = std::thread([this] { RunPictureThread(); });
  jobs_ready_.notify_one();
}

void DataControlCenter::RunPictureThread() {
  for (;;) {
    std::shared_ptr<PictureJob> job;
    {
      std::unique_lock guard(jobs_lock_);
      jobs_ready_.wait(guard, [this] { return stopping_ || !jobs_.empty(); });
      if (stopping_) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    // Both locks are free while the picture is taken and written, so element deliveries are not
    // held up.
    FilePicture(*job);
    // Held through the draining, so released chart events and completion callbacks run on this
    // thread, under the hub's lock.
    std::lock_guard guard(mutex_);
    job->filed = true;
    DrainSteps();
  }
}

// With nothing in line, done runs on the calling thread before this returns; otherwise on the
// picture thread, after all steps queued before it. Either way mutex_ is held.
void DataControlCenter::WhenPicturesFiled(std::function<void()> done) {
  std::lock_guard guard(mutex_);
  QueueStep(RelayStep{nullptr, nullptr, std::move(done)});
}

bool DataControlCenter::PicturesPending() const {
  std::lock_guard guard(mutex_);
  return !steps_.empty();
}

void DataControlCenter::SetChartOutput(IOutputBrowserInfo* output) {
  std::lock_guard guard(mutex_);
  chart_output_ = output;
}

void DataControlCenter::SetDataListOutput(IUpdataHistoryDataShow* output) {
  std::lock_guard guard(mutex_);
  data_list_output_ = output;
}

void DataControlCenter::SetSnapShotSource(ISnapShot* source) {
  std::lock_guard guard(mutex_);
  snapshot_source_ = source;
}

void DataControlCenter::SetCompletionListener(ICompletionListener* listener) {
  std::lock_guard guard(mutex_);
  completion_listener_ = listener;
}

void DataControlCenter::SetStrategy(std::unique_ptr<IPlayStateDeal> strategy) {
  std::lock_guard guard(mutex_);
  // Swapped under the lock, so no other thread is inside the old strategy when it is destroyed.
  strategy_ = std::move(strategy);
}

int DataControlCenter::FileDelivered(const _HttpHookElementA* element) {
  // Only library deliveries are filtered this way; a direct OutputElement call reaches the
  // strategy whether or not capture is on.
  if (!IsHooking()) return 0;
  return OutputElement(element);
}

int DataControlCenter::OnHttpElement(const _HttpHookElementA* element) { return FileDelivered(element); }
int DataControlCenter::OnHttpElement2(const _HttpHookElementA* element) { return FileDelivered(element); }

int DataControlCenter::OutputElement(const _HttpHookElementA* element) {
  std::lock_guard guard(mutex_);
  return strategy_ ? strategy_->HandleHttpElement(*this, element) : -1;
}

int DataControlCenter::OutputFirstScreen(int milliseconds) {
  return WithMilestonePicture(kFirstScreenPoint, milliseconds,
                              [&](IPlayStateDeal& strategy) { return strategy.HandleFirstScreen(*this, milliseconds); });
}

int DataControlCenter::OutputStartRender(int milliseconds) {
  return WithMilestonePicture(kStartRenderPoint, milliseconds,
                              [&](IPlayStateDeal& strategy) { return strategy.HandleStartRender(*this, milliseconds); });
}

int DataControlCenter::OutputDocumentComplete(const DocumentCompleteInfo* info) {
  // Without a record there is no time to prepare a picture for, so the strategy gets the null
  // directly.
  if (info == nullptr) {
    std::lock_guard guard(mutex_);
    return strategy_ ? strategy_->HandleDocumentComplete(*this, info) : -1;
  }
  return WithMilestonePicture(kDocumentCompletePoint, info->milliseconds, [&](IPlayStateDeal& strategy) {
    return strategy.HandleDocumentComplete(*this, info);
  });
}

// Offers the prepared picture only while handle runs, under the lock, so no other thread's
// milestone can take it.
template <typename Handle>
int DataControlCenter::WithMilestonePicture(int kind, int milliseconds, Handle handle) {
  auto [taker, picture] = PrepareMilestonePicture(kind, milliseconds);
  std::lock_guard guard(mutex_);
  offered_taker_ = std::move(taker);
  offered_picture_ = std::move(picture);
  const int result = strategy_ ? handle(*strategy_) : -1;
  // An offer the strategy did not use is discarded, so a later capture cannot file it under the
  // wrong milestone.
  offered_taker_ = nullptr;
  offered_picture_.reset();
  return result;
}

namespace {

// Whether a milestone stored at this time shares the picture of the one
// before it (they fell on the same millisecond).
bool SharesEarlierPicture(int kind, const PageElement2& page, int32_t time) {
  // With start_render at 800, a first screen at 800 shares and one at 801 does not. Start render
  // has no predecessor and never shares.
  if (kind == kFirstScreenPoint) return time == page.start_render;
  if (kind == kDocumentCompletePoint) return time == page.first_screen;
  return false;
}

}  // namespace

// Returns a taker for the picture thread, a finished bitmap, or neither when there is no page, no
// source or a shared picture without a taker.
std::pair<SnapShotTaker, std::unique_ptr<image::Bitmap>> DataControlCenter::PrepareMilestonePicture(
    int kind, int milliseconds) {
  ISnapShot* source = nullptr;
  bool shares = false;
  {
    std::lock_guard guard(mutex_);
    std::shared_ptr<PageElement2> page = strategy_ ? strategy_->GetCurrentPage(*this) : nullptr;
    if (!page) return {};
    // The strategy has not stored this milestone yet, so its time is worked out from the argument.
    shares = SharesEarlierPicture(kind, *page, MilestoneTime(milliseconds));
    source = snapshot_source_;
  }
  if (source == nullptr) return {};
  // Prepared even when shared: it tells that the sharing waits in line too.
  SnapShotTaker taker = source->PrepareSnapShot();
  // An empty taker means the source does not defer, so the picture is taken here, still outside
  // the lock.
  if (taker || shares) return {std::move(taker), nullptr};
  return {nullptr, source->GetSnapShot()};
}

int DataControlCenter::OutputTitle(const char* title) {
  std::lock_guard guard(mutex_);
  return strategy_ ? strategy_->HandlePageTitle(*this, title) : -1;
}

void DataControlCenter::OnPageFinished(int code) {
  std::lock_guard guard(mutex_);
  if (strategy_) strategy_->NotifyPageFinished(*this, code);
}

void DataControlCenter::OnPageResult(const void* result) {
  std::lock_guard guard(mutex_);
  if (strategy_) strategy_->StorePageResult(*this, result);
}

std::shared_ptr<DataItem> DataControlCenter::NewDataItem() {
  std::lock_guard guard(mutex_);
  return strategy_ ? strategy_->MakeDataItem(*this) : nullptr;
}

bool DataControlCenter::RemoveDataItem(const std::shared_ptr<DataItem>& item) {
  std::lock_guard guard(mutex_);
  auto found = std::find(items_.begin(), items_.end(), item);
  if (found == items_.end()) return false;
  const int removed = static_cast<int>(found - items_.begin());
  items_.erase(found);
  // The recording index follows its item: removing 1 while 3 is current makes it 2, and removing
  // the current item leaves none.
  if (removed == current_index_)
    current_index_ = -1;
  else if (removed < current_index_)
    --current_index_;
  if (chart_output()) chart_output()->ResetOutput();
  const int count = static_cast<int>(items_.size());
  // The item that moves into the gap is shown next, or the new last one: of three items, removing
  // 0 shows 0 and removing 2 shows 1.
  if (count == 0)
    shown_index_ = -1;
  else
    shown_index_ = removed == count ? removed - 1 : removed;
  return true;
}

void DataControlCenter::AppendPage(std::shared_ptr<PageElement2> page) {
  std::lock_guard guard(mutex_);
  std::shared_ptr<DataItem> item = GetCurrentDataItem();
  if (!item) return;
  item->pages.push_back(std::move(page));
  // The newest page becomes the item's current one, which GetShownPage returns when that item is
  // shown.
  item->current_page = static_cast<int32_t>(item->pages.size()) - 1;
}

void DataControlCenter::AppendDataItem(std::shared_ptr<DataItem> item) {
  std::lock_guard guard(mutex_);
  items_.push_back(std::move(item));
}

std::shared_ptr<PageElement2> DataControlCenter::GetShownPage() {
  std::lock_guard guard(mutex_);
  if (shown_index_ < 0 || shown_index_ >= static_cast<int>(items_.size())) return nullptr;
  const DataItem& item = *items_[shown_index_];
  if (item.current_page < 0 || item.current_page >= static_cast<int>(item.pages.size())) return nullptr;
  return item.pages[item.current_page];
}

std::shared_ptr<DataItem> DataControlCenter::GetCurrentDataItem() {
  std::lock_guard guard(mutex_);
  if (current_index_ == -1) return nullptr;
  if (current_index_ >= 0 && current_index_ < static_cast<int>(items_.size())) return items_[current_index_];
  // An index out of range, other than -1, moves to the last item, but this call still gives null.
  // With three items and index 7, the next call returns item 2.
  current_index_ = static_cast<int>(items_.size()) - 1;
  return nullptr;
}

// Expects the milestone's time to be stored in the page already, because the sharing tests read it
// from there.
void DataControlCenter::CaptureMilestoneScreenshot(int kind) {
  std::lock_guard guard(mutex_);
  std::shared_ptr<PageElement2> page = strategy_ ? strategy_->GetCurrentPage(*this) : nullptr;
  if (!page || !snapshot_source_) return;
  if (offered_taker_) {
    // Taken, written and filed on the picture thread, in its turn.
    auto job = std::make_shared<PictureJob>();
    job->page = page;
    job->kind = kind;
    if (kind == kDocumentCompletePoint && SharesEarlierPicture(kind, *page, page->document_complete)) {
      job->shared_kind = kFirstScreenPoint;
    } else if (kind == kFirstScreenPoint && SharesEarlierPicture(kind, *page, page->first_screen)) {
      job->shared_kind = kStartRenderPoint;
    } else {
      job->take = std::move(offered_taker_);
    }
    // Chart events raised from now on queue up behind this step until the picture is filed.
    QueueStep(RelayStep{nullptr, std::move(job), nullptr});
    return;
  }
  ScreenshotList& list = page->screenshots;
  // A milestone on the same millisecond as the one before it shares its
  // picture instead of taking another.
  auto reuse = [&](int earlier_kind) {
    ScreenshotEntry earlier;
    list.GetScreenshotEntry(earlier_kind, &earlier);
    AddScreenshotFromFile(list, kind, earlier.image_path);
  };
  if (kind == kDocumentCompletePoint && SharesEarlierPicture(kind, *page, page->document_complete))
    return reuse(kFirstScreenPoint);
  if (kind == kFirstScreenPoint && SharesEarlierPicture(kind, *page, page->first_screen))
    return reuse(kStartRenderPoint);
  // Taken by the milestone's output call before it took the lock.
  std::unique_ptr<image::Bitmap> bitmap = std::move(offered_picture_);
  if (bitmap && !bitmap->empty()) {
    const std::string path = WriteTemporaryMilestonePicture(*bitmap);
    if (!path.empty()) AddScreenshotFromBitmap(list, path, kind, *bitmap);
  } else if (kind == kStartRenderPoint) {
    // A placeholder the chart feed later points at the first-screen picture.
    reuse(kStartRenderPoint);
  }
}

void DataControlCenter::FillPageResult(PageElement2& page) {
  std::lock_guard guard(mutex_);
  // Filled once per batch of data: the flag is cleared at the end, so another call changes nothing
  // until it is set again.
  if (!page.has_data) return;
  tagHttpResultNode& result = page.result;
  result.m_lFirstScreenTime = static_cast<uint32_t>(page.first_screen);
  result.m_lPaintTime = static_cast<uint32_t>(page.start_render);
  result.m_lDocumentCompletedTime = static_cast<uint32_t>(page.document_complete);
  result.m_pBaseDocumentURL = RecordText(page.url);
  // Elements beyond kMaxRecordCount are left out of the result but stay in the page.
  const size_t count = std::min(page.elements.size(), kMaxRecordCount);
  result.m_pFirstElementData.resize(count);
  for (size_t i = 0; i < count; ++i) ElementToDetail(*page.elements[i], result.m_pFirstElementData[i]);
  page.has_data = false;
}

}  // namespace capture
