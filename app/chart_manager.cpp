#include "app/chart_manager.h"

#include <dlfcn.h>
#include <glib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "app/tab_control_ui.h"
#include "app/tab_title_item_ui.h"
#include "capture/data_control_center.h"
#include "capture/page_element.h"
#include "capture/screenshot_list.h"
#include "platform/debug_trace.h"
#include "platform/folders.h"

namespace app {
namespace {

// A text a plug-in wrote into a zeroed buffer of `size` bytes, cut inside
// the buffer (and at a character boundary) whatever the plug-in wrote.
std::string TextFromPluginBuffer(char* buffer, size_t size) {
  buffer[size - 1] = '\0';
  size_t length = std::strlen(buffer);
  if (length == size - 1) {
    // Cut at the end of the buffer: drop a character split there.
    size_t start = length;
    while (start > 0 && (static_cast<unsigned char>(buffer[start - 1]) & 0xC0) == 0x80) --start;
    if (start > 0) {
      const auto lead = static_cast<unsigned char>(buffer[start - 1]);
      const size_t needed = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
      if (length - (start - 1) < needed) length = start - 1;
    }
  }
  return std::string(buffer, length);
}

template <class Fn>
void BindExport(void* module, const char* name, Fn& slot) {
  slot = reinterpret_cast<Fn>(dlsym(module, name));
}

// What a milestone event shares with its picture: its screenshot kind, its
// label and the page's own time of it.
struct MilestoneKind {
  ChartEventKind event;
  int screenshot_kind;
  const char* label_format;
  int32_t ShownMilestonePage::*page_time;
};

constexpr MilestoneKind kMilestones[] = {
    {ChartEventKind::kFirstScreen, capture::kFirstScreenPoint, "首屏截图：%d ms", &ShownMilestonePage::first_screen},
    {ChartEventKind::kStartRender, capture::kStartRenderPoint, "开始渲染：%d ms", &ShownMilestonePage::start_render},
    {ChartEventKind::kDocumentComplete, capture::kDocumentCompletePoint, "页面完成：%d ms",
     &ShownMilestonePage::document_complete},
};

const MilestoneKind& MilestoneOf(ChartEventKind kind) {
  for (const MilestoneKind& milestone : kMilestones) {
    if (milestone.event == kind) return milestone;
  }
  return kMilestones[0];
}

ChartBitmap ViewOf(const image::Bitmap& bitmap) {
  ChartBitmap view;
  view.width = bitmap.width();
  view.height = bitmap.height();
  view.stride = static_cast<int32_t>(bitmap.stride());
  view.channels = bitmap.channels();
  view.pixels = bitmap.data();
  return view;
}

}  // namespace

ChartManager::ChartManager(capture::DataControlCenter* hub) : hub_(hub) {}

ChartManager::~ChartManager() {
  DrainChartQueue();
  if (output_thread_.joinable()) StopOutputThreadOnly();
  stop_flag_ = 1;
}

// ---------------------------------------------------------------- loading

int ChartManager::LoadChartPlugins() { return LoadChartPlugins(platform::ProgramFolder() / "plugins"); }

int ChartManager::LoadChartPlugins(const std::filesystem::path& folder) {
  for (const char* file_name : kPluginFiles) LoadChartPlugin(folder, file_name);
  return 0;
}

int ChartManager::LoadChartPlugin(const std::filesystem::path& folder, const char* file_name) {
  const std::string path = (folder / file_name).string();
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) return -1;
  auto record = std::make_unique<ChartPluginRecord>();
  record->module = module;
  std::snprintf(record->file_name, sizeof record->file_name, "%s", file_name);
  BindExport(module, "TabInit", record->TabInit);
  BindExport(module, "TabReset", record->TabReset);
  BindExport(module, "CreateTabInterface", record->CreateTabInterface);
  BindExport(module, "GetMyTabTip", record->GetMyTabTip);
  BindExport(module, "GetMyTabIcon", record->GetMyTabIcon);
  BindExport(module, "TabSave", record->TabSave);
  BindExport(module, "TabLoad", record->TabLoad);
  BindExport(module, "TabSetIScore", record->TabSetIScore);
  BindExport(module, "TabSetScore", record->TabSetScore);
  BindExport(module, "TabRelease", record->TabRelease);
  BindExport(module, "TabSetFilter", record->TabSetFilter);
  BindExport(module, "SetLxrData", record->SetLxrData);
  if (record->TabInit) record->TabInit();
  std::lock_guard lock(plugins_lock_);
  plugins_.push_back(std::move(record));
  return 0;
}

void ChartManager::AddChartTabs(TabControlUI* strip, GtkWidget* owner) {
  if (tabs_built_ || strip == nullptr) return;
  int next_tab_id = CHART_FIRST_TAB_ID;
  bool first = true;
  for (const auto& record : plugins_) {
    char tip[CHART_TAB_TIP_SIZE] = {};
    if (record->GetMyTabTip) record->GetMyTabTip(tip);
    char icon[CHART_TAB_ICON_SIZE] = {};
    if (record->GetMyTabIcon) record->GetMyTabIcon(icon);
    if (record->CreateTabInterface) {
      GtkWidget* page_window = nullptr;
      record->CreateTabInterface(owner, next_tab_id++, &page_window, &record->tab_object);
      AddChartTab(strip, TextFromPluginBuffer(tip, sizeof tip), TextFromPluginBuffer(icon, sizeof icon), page_window);
      if (record->TabReset) record->TabReset();
      if (record->TabSetIScore) record->TabSetIScore(this);
    }
    if (first && strip->GetCount() > 0) {
      strip->GetPageLayout()->SelectItem(0);
      auto* title = dynamic_cast<TabTitleItemUI*>(strip->GetTitles()->GetItemAt(0));
      if (title != nullptr && title->GetTitleOption() != nullptr) title->GetTitleOption()->Selected(true);
    }
    first = false;
  }
  tabs_built_ = true;
}

// ---------------------------------------------------------------- posting

int ChartManager::OutputElement(const _HttpHookElementA* element) {
  if (element != nullptr) PostChartEvent(ChartEvent::Element(*element));
  return 0;
}

int ChartManager::OutputFirstScreen(int milliseconds) {
  PostChartEvent(ChartEvent::Milestone(ChartEventKind::kFirstScreen, milliseconds, ShownPageNow()));
  return 0;
}

int ChartManager::OutputStartRender(int milliseconds) {
  PostChartEvent(ChartEvent::Milestone(ChartEventKind::kStartRender, milliseconds, ShownPageNow()));
  return 0;
}

int ChartManager::OutputDocumentComplete(const capture::DocumentCompleteInfo* info) {
  if (info != nullptr) PostChartEvent(ChartEvent::DocumentComplete(*info, ShownPageNow()));
  return 0;
}

ShownMilestonePage ChartManager::ShownPageNow() const {
  ShownMilestonePage shown;
  if (hub_ == nullptr) return shown;
  std::lock_guard lock(hub_->lock());
  shown.page = hub_->GetShownPage();
  if (shown.page != nullptr) {
    shown.start_render = shown.page->start_render;
    shown.first_screen = shown.page->first_screen;
    shown.document_complete = shown.page->document_complete;
  }
  return shown;
}

int ChartManager::OutputTitle(const char*) { return 0; }

int ChartManager::SetFilter(int, const TabFilterRecord* filter) {
  if (filter != nullptr) PostChartEvent(ChartEvent::Filter(*filter));
  if (!output_thread_.joinable()) StartOutputThread();
  return 0;
}

void ChartManager::PostChartEvent(ChartEvent event) {
  {
    std::lock_guard lock(queue_lock_);
    queue_.push_back(std::move(event));
  }
  SignalQueueEvent();
}

void ChartManager::SignalQueueEvent() {
  {
    std::lock_guard lock(queue_lock_);
    queue_event_ = true;
  }
  queue_wakeup_.notify_all();
}

void ChartManager::DrainChartQueue() {
  for (;;) {
    ChartEvent event;
    {
      std::lock_guard lock(queue_lock_);
      if (queue_.empty()) return;
      event = std::move(queue_.front());
      queue_.pop_front();
    }
    // The payload goes here, outside the lock.
  }
}

int ChartManager::SetScore(int score) {
  std::vector<ChartPluginRecord*> targets;
  {
    std::lock_guard lock(plugins_lock_);
    for (const auto& record : plugins_) {
      if (!record->TabSetScore) continue;
      ++record->relays;
      targets.push_back(record.get());
    }
  }
  // A plug-in being unloaded waits for the count to fall, so each stays
  // until its own call has returned.
  for (ChartPluginRecord* record : targets) {
    record->TabSetScore(score);
    std::lock_guard lock(plugins_lock_);
    if (--record->relays == 0) relays_done_.notify_all();
  }
  return 0;
}

// ---------------------------------------------------------------- thread life

void ChartManager::StartOutputThread() {
  stop_flag_ = 0;
  output_thread_ended_ = false;
  {
    // What was posted while no thread ran is delivered now, not at the next post.
    std::lock_guard lock(queue_lock_);
    if (!queue_.empty()) queue_event_ = true;
  }
  output_thread_ = std::thread([this] { OutputElementThread(); });
}

bool ChartManager::StopOutputThreadOnly() {
  DrainChartQueue();
  if (stopping_) return false;
  if (output_thread_.joinable()) {
    stopping_ = true;
    WaitForOutputThreadEnd();
    stopping_ = false;
    std::lock_guard lock(queue_lock_);
    queue_event_ = false;
  }
  return true;
}

void ChartManager::WaitForOutputThreadEnd() {
  GMainContext* context = g_main_context_ref_thread_default();
  // Only the thread that owns the main context can run it; any other waits
  // for the thread alone.
  const bool pump = g_main_context_acquire(context);
  if (pump) wake_context_ = context;
  stop_flag_ = 1;
  SignalQueueEvent();
  while (pump && !output_thread_ended_) {
    g_main_context_iteration(context, TRUE);
    stop_flag_ = 1;
    SignalQueueEvent();
  }
  // The thread may still be waking the context: it is released after.
  output_thread_.join();
  wake_context_ = nullptr;
  if (pump) g_main_context_release(context);
  g_main_context_unref(context);
}

void ChartManager::ResetOutput() {
  if (!StopOutputThreadOnly()) return;
  for (const auto& record : plugins_) {
    if (record->TabReset) record->TabReset();
  }
  StartOutputThread();
}

void ChartManager::StopOutputThread() {
  if (!StopOutputThreadOnly()) return;
  for (const auto& record : plugins_) {
    if (record->tab_object != nullptr) record->tab_object->TabPageEnd();
  }
}

void ChartManager::UnloadChartPlugins() {
  if (output_thread_.joinable() && !StopOutputThreadOnly()) return;
  while (!plugins_.empty()) {
    // Out of the list first, so that no score reaches it once released.
    std::unique_ptr<ChartPluginRecord> record;
    {
      std::unique_lock lock(plugins_lock_);
      record = std::move(plugins_.front());
      plugins_.erase(plugins_.begin());
      relays_done_.wait(lock, [&] { return record->relays == 0; });
    }
    if (record->TabRelease) record->TabRelease();
    dlclose(record->module);
  }
}

// ---------------------------------------------------------------- output thread

void ChartManager::OutputElementThread() {
  const unsigned long thread_id = static_cast<unsigned long>(gettid());
  DebugTrace("+++++++++++Enter Proc Output Element Thread : %lu+++++++++++\n", thread_id);
  const char* exit_text = "+++++++++++Exit Proc Output Element Thread2 : %lu+++++++++++\n";
  while (stop_flag_ == 0) {
    {
      std::unique_lock lock(queue_lock_);
      queue_wakeup_.wait(lock, [this] { return queue_event_; });
    }
    if (stop_flag_ != 0) {
      exit_text = "+++++++++++Exit Proc Output Element Thread1 : %lu+++++++++++\n";
      break;
    }
    for (;;) {
      ChartEvent event;
      {
        std::lock_guard lock(queue_lock_);
        if (queue_.empty()) {
          queue_event_ = false;
          break;
        }
        event = std::move(queue_.front());
        queue_.pop_front();
      }
      DispatchChartEvent(event);
      if (stop_flag_ != 0) {
        exit_text = "+++++++++++Exit Proc Output Element Thread1 : %lu+++++++++++\n";
        break;
      }
    }
  }
  DebugTrace(exit_text, thread_id);
  output_thread_ended_ = true;
  // Wakes a stopper that runs the main loop while it waits.
  if (GMainContext* context = wake_context_.load()) g_main_context_wakeup(context);
}

void ChartManager::DispatchChartEvent(const ChartEvent& event) {
  switch (event.kind) {
    case ChartEventKind::kElement:
      DeliverElement(event.element->record());
      break;
    case ChartEventKind::kFilter:
      DeliverFilter(event.filter->record());
      break;
    case ChartEventKind::kPageEnd:
      DeliverPageEnd();
      break;
    case ChartEventKind::kDocumentComplete:
      DeliverMilestone(event.kind, event.document->view().milliseconds, &event.document->view(), event.shown);
      break;
    case ChartEventKind::kFirstScreen:
    case ChartEventKind::kStartRender:
      DeliverMilestone(event.kind, event.milliseconds, nullptr, event.shown);
      break;
  }
}

void ChartManager::DeliverElement(const _HttpHookElementA& element) {
  // A plug-in that throws ends this element's delivery, not the thread.
  try {
    for (const auto& record : plugins_) {
      if (record->tab_object != nullptr) record->tab_object->TabElement(&element);
    }
  } catch (...) {
    DebugTrace("chart element %d: a plug-in failed\n", element.id);
  }
}

void ChartManager::DeliverFilter(const TabFilterRecord& filter) {
  for (const auto& record : plugins_) {
    if (record->TabSetFilter) record->TabSetFilter(0, &filter);
  }
}

void ChartManager::DeliverPageEnd() {
  for (const auto& record : plugins_) {
    if (record->tab_object != nullptr) record->tab_object->TabPageEnd();
  }
}

void ChartManager::DeliverMilestone(ChartEventKind kind, int milliseconds, const TabDocumentCompleteInfo* document,
                                    const ShownMilestonePage& shown) {
  for (const auto& record : plugins_) {
    if (record->SetLxrData) {
      if (shown.page == nullptr) return;
      OfferMilestonePicture(*record, shown, kind);
    }
    IChartTab* tab = record->tab_object;
    if (tab == nullptr) continue;
    if (kind == ChartEventKind::kFirstScreen) tab->TabFirstScreen(milliseconds);
    if (kind == ChartEventKind::kStartRender) tab->TabStartRender(milliseconds);
    if (kind == ChartEventKind::kDocumentComplete && document != nullptr) tab->TabDocumentComplete(document);
  }
}

void ChartManager::OfferMilestonePicture(const ChartPluginRecord& record, const ShownMilestonePage& shown,
                                         ChartEventKind kind) {
  const MilestoneKind& milestone = MilestoneOf(kind);
  capture::ScreenshotList& list = shown.page->screenshots;
  std::shared_ptr<const image::Bitmap> thumbnail;
  std::string image_path;
  // A milestone that takes its picture from this one and is delivered first.
  const MilestoneKind* filled = nullptr;
  {
    std::lock_guard lock(list.mutex());
    capture::ScreenshotEntry* entry = list.FindScreenshot(milestone.screenshot_kind);
    if (entry == nullptr) return;
    if (entry->thumbnail == nullptr && !entry->image_path.empty()) {
      image::Bitmap made;
      if (capture::LoadScreenshotThumbnail(list, made, milestone.screenshot_kind)) {
        entry->thumbnail = std::make_shared<const image::Bitmap>(std::move(made));
      }
    }
    if (entry->thumbnail == nullptr) return;
    thumbnail = entry->thumbnail;
    image_path = entry->image_path;
    if (kind == ChartEventKind::kFirstScreen) {
      capture::ScreenshotEntry* start_render = list.FindScreenshot(capture::kStartRenderPoint);
      if (start_render == nullptr) return;
      if (start_render->image_path.empty()) {
        start_render->image_path = image_path;
        filled = &MilestoneOf(ChartEventKind::kStartRender);
      }
    } else if (kind == ChartEventKind::kDocumentComplete) {
      capture::ScreenshotEntry* first_screen = list.FindScreenshot(capture::kFirstScreenPoint);
      if (first_screen != nullptr && first_screen->image_path.empty()) {
        first_screen->image_path = image_path;
        filled = &MilestoneOf(ChartEventKind::kFirstScreen);
      }
    }
  }
  if (filled != nullptr) DeliverMilestone(filled->event, shown.*filled->page_time, nullptr, shown);
  char label[512] = {};
  std::snprintf(label, sizeof label, milestone.label_format, shown.*milestone.page_time);
  const ChartBitmap view = ViewOf(*thumbnail);
  record.SetLxrData(&view, label, image_path.c_str());
}

}  // namespace app
