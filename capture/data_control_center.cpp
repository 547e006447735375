#include "capture/data_control_center.h"

#include <algorithm>

namespace capture {

DataControlCenter::DataControlCenter() = default;
DataControlCenter::~DataControlCenter() = default;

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
  strategy_ = std::move(strategy);
}

int DataControlCenter::FileDelivered(const _HttpHookElementA* element) {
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
  if (info == nullptr) {
    std::lock_guard guard(mutex_);
    return strategy_ ? strategy_->HandleDocumentComplete(*this, info) : -1;
  }
  return WithMilestonePicture(kDocumentCompletePoint, info->milliseconds, [&](IPlayStateDeal& strategy) {
    return strategy.HandleDocumentComplete(*this, info);
  });
}

template <typename Handle>
int DataControlCenter::WithMilestonePicture(int kind, int milliseconds, Handle handle) {
  std::unique_ptr<image::Bitmap> picture = TakeMilestonePicture(kind, milliseconds);
  std::lock_guard guard(mutex_);
  offered_picture_ = std::move(picture);
  const int result = strategy_ ? handle(*strategy_) : -1;
  offered_picture_.reset();
  return result;
}

namespace {

// Whether a milestone stored at this time shares the picture of the one
// before it (they fell on the same millisecond).
bool SharesEarlierPicture(int kind, const PageElement2& page, int32_t time) {
  if (kind == kFirstScreenPoint) return time == page.start_render;
  if (kind == kDocumentCompletePoint) return time == page.first_screen;
  return false;
}

}  // namespace

std::unique_ptr<image::Bitmap> DataControlCenter::TakeMilestonePicture(int kind, int milliseconds) {
  ISnapShot* source = nullptr;
  {
    std::lock_guard guard(mutex_);
    std::shared_ptr<PageElement2> page = strategy_ ? strategy_->GetCurrentPage(*this) : nullptr;
    if (!page || SharesEarlierPicture(kind, *page, MilestoneTime(milliseconds))) return nullptr;
    source = snapshot_source_;
  }
  return source != nullptr ? source->GetSnapShot() : nullptr;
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
  if (removed == current_index_)
    current_index_ = -1;
  else if (removed < current_index_)
    --current_index_;
  if (chart_output_) chart_output_->ResetOutput();
  const int count = static_cast<int>(items_.size());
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
  current_index_ = static_cast<int>(items_.size()) - 1;
  return nullptr;
}

void DataControlCenter::CaptureMilestoneScreenshot(int kind) {
  std::lock_guard guard(mutex_);
  std::shared_ptr<PageElement2> page = strategy_ ? strategy_->GetCurrentPage(*this) : nullptr;
  if (!page || !snapshot_source_) return;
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
  if (!page.has_data) return;
  tagHttpResultNode& result = page.result;
  result.m_lFirstScreenTime = static_cast<uint32_t>(page.first_screen);
  result.m_lPaintTime = static_cast<uint32_t>(page.start_render);
  result.m_lDocumentCompletedTime = static_cast<uint32_t>(page.document_complete);
  result.m_pBaseDocumentURL = RecordText(page.url);
  const size_t count = std::min(page.elements.size(), kMaxRecordCount);
  result.m_pFirstElementData.resize(count);
  for (size_t i = 0; i < count; ++i) ElementToDetail(page.elements[i]->record(), result.m_pFirstElementData[i]);
  page.has_data = false;
}

}  // namespace capture
