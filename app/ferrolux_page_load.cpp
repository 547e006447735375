// The road of a page in the main window: an address accepted, a browsing
// page started, the capture restarted before every top-level navigation,
// the milestones polled, document complete, the time-out, stop, and a
// script replay's start, stop and end.

#include <cctype>
#include <filesystem>

#include "app/ferrolux.h"
#include "app/url_combo_ui.h"
#include "browser/browser.h"
#include "browser/tab.h"
#include "capture/browser_environment.h"
#include "capture/page_content_size.h"
#include "capture/screenshot_list.h"
#include "capture/settings_store.h"
#include "capture/tab_browser.h"
#include "kit/edit_ui.h"
#include "platform/debug_trace.h"
#include "platform/image/image.h"
#include "platform/message_box.h"
#include "platform/text.h"

namespace app {
namespace {

constexpr int kThumbnailWidth = 192;
constexpr int kThumbnailHeight = 120;

bool IsAboutBlank(std::string_view address) {
  constexpr std::string_view kBlank = "about:blank";
  if (address.size() != kBlank.size()) return false;
  for (size_t i = 0; i < kBlank.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(address[i])) != kBlank[i]) return false;
  }
  return true;
}

}  // namespace

void CFerrolux::NavigateToUrl(const std::string& text) {
  if (text.empty()) return;
  const uint32_t now = Ticks();
  if (last_accepted_address_ && now - *last_accepted_address_ < kAddressRateLimitMs) {
    MessageBox("请操作慢一点，休息一下。", 0x40);
    return;
  }
  last_accepted_address_ = now;
  if (RefuseWhenTooManyItems()) return;
  if (IsScriptAddress(text)) {
    OpenScriptFromAddress(ExtractScriptPath(text));
    return;
  }
  StartBrowsing(text);
  if (stop_button_ != nullptr) stop_button_->SetToolTip("停止浏览");
}

void CFerrolux::OpenScriptFromAddress(const std::string& path) {
  // The path is opened as it was given: file names differ by letter case.
  if (script_pane_) script_pane_->OpenScriptFile(path);
  if (url_edit_ != nullptr) url_edit_->SetText("script://" + path);
  RefreshUrlCombo();
}

void CFerrolux::StartBrowsing(const std::string& address) {
  if (play_state_ == kScriptPlaying) {
    MessageBox("脚本正在播放，请先停止后再进行网页浏览！", 0x30);
    return;
  }
  if (!capture::IsValidUrl(address) && !IsAboutBlank(address)) {
    MessageBox("输入的网址格式不正确！", 0x30);
    return;
  }
  if (data_pane_) data_pane_->CollapseSelectedScriptRow();
  if (url_edit_ != nullptr) url_edit_->SetText(address);
  hub_->SetStrategy(std::make_unique<capture::PlayBrowserDeal>());
  if (tab_browser_ != nullptr) {
    tab_browser_->RemoveAllTabs();
    tab_browser_->AddBrowserTab(address, "");
  }
  play_state_ = kBrowsing;
  ShowBrowsingButtons(true);
  thumbnail_wanted_ = true;
}

void CFerrolux::OnBeforeNewTab(bool opened_by_request, const std::string&, bool* veto) {
  if (!opened_by_request && capture::GetSettingsStore().popupwindow == 0 && veto != nullptr) *veto = true;
  HandleViewPaneEvent(0);
}

void CFerrolux::OnBeforeNavigate(int tab, const std::string& address, bool* cancel) {
  if (tab >= 0 && tab_browser_ != nullptr) tab_browser_->SelectTab(tab);
  if (IsUncapturedAddress(address)) {
    if (cancel != nullptr) *cancel = true;
    return;
  }
  HttpHook_Release();
  HttpHook_Init();
  capture::ApplyCustomHeader(custom_header_);
  RefreshBrowserOptions();
  SetExtendMethod(2, 0, capture::GetSettingsStore().disablecache);
  if (tab_browser_ != nullptr) tab_browser_->ApplyBrowserOptions(&browser_options_);
  const capture::IPlayStateDeal* strategy = hub_->strategy();
  const int strategy_state = strategy != nullptr ? strategy->GetPlayState() : 0;
  if (strategy_state == capture::kScriptPlayState) {
    hub_->AppendPage(std::make_shared<capture::PageElement2>());
  } else if (strategy_state == capture::kBrowsePlayState) {
    if (std::shared_ptr<capture::DataItem> item = hub_->NewDataItem()) {
      std::lock_guard guard(hub_->lock());
      item->SetDataItemTitle(address);
    }
    play_state_ = kBrowsing;
    RefreshCommandStates();
    // Rebuilt right after this call: the navigation waits for its return.
    PostMessage(kShowDataListMessage);
  }
  StartPageTimers(tab);
  platform::DebugTrace("+++++Start Timer:%lu+++++\n", static_cast<unsigned long>(Ticks()));
}

void CFerrolux::StartPageTimers(int tab) {
  KillPageTimer(kMilestoneTimer);
  KillPageTimer(kPageTimeoutTimer);
  clock_.Restart();
  ++page_number_;
  height_reading_ = false;
  if (SetTimer(kMilestoneTimer, kMilestoneTimerMs)) milestone_timer_ = kMilestoneTimer;
  // The page's time line starts where its tab's does: when the browser
  // issued the document request, the origin of its elements' times too.
  std::optional<uint32_t> tab_start =
      tab_browser_ != nullptr ? tab_browser_->GetNavigationStart(tab) : std::nullopt;
  navigation_start_ = tab_start.value_or(Ticks());
  if (SetTimer(kPageTimeoutTimer, PageTimeoutMs(capture::GetSettingsStore().timeout))) {
    timeout_timer_ = kPageTimeoutTimer;
  }
}

void CFerrolux::KillPageTimer(uintptr_t id) {
  uintptr_t& running = id == kMilestoneTimer ? milestone_timer_ : timeout_timer_;
  if (running == 0) return;
  if (GetHWND() != 0) KillTimer(id);
  running = 0;
}

void CFerrolux::RefreshBrowserOptions() {
  const capture::SettingsStore& settings = capture::GetSettingsStore();
  browser_options_.SetRunActiveXOption(settings.activex != 0);
  browser_options_.SetDownloadActiveXOption(settings.activex != 0);
  browser_options_.SetRunJavaOption(settings.jsenabled != 0);
}

void CFerrolux::MeasureFirstScreen() {
  if (tab_browser_ == nullptr || tab_browser_->GetCurrentIndex() < 0 || tab_browser_->GetTabCount() == 0 ||
      clock_.Done()) {
    KillPageTimer(kMilestoneTimer);
    return;
  }
  // A height counts at the tick that asked for it: the page measured it
  // between that tick and its answer.
  const uint32_t tick = Ticks();
  if (page_height_) {
    if (std::optional<int> height = page_height_()) OnPageHeight(*height, tick);
    return;
  }
  browser::Tab* page = tab_browser_->GetTabBrowserControl(tab_browser_->GetCurrentIndex());
  // One reading at a time: the page answers between its own work.
  if (page == nullptr || height_reading_) return;
  height_reading_ = true;
  const uint64_t reading_page = page_number_;
  capture::RequestPageContentSize(*page, [this, page, reading_page, tick](auto size) {
    if (reading_page != page_number_) return;  // a reading of an earlier page
    height_reading_ = false;
    // The page answers in order with its events: an answer that comes after
    // its load event was measured after it, and counts for nothing; document
    // complete, at that event, marks what is still missing.
    if (size && milestone_timer_ != 0 && page->load_event_at() == 0) OnPageHeight(size->second, tick);
  });
}

void CFerrolux::OnPageHeight(int height, uint32_t tick) {
  const int elapsed = static_cast<int>(tick - navigation_start_);
  const MilestoneClock::Marks marks = clock_.OnHeight(height, elapsed, capture::GetSettingsStore().firstheight);
  if (marks.start_render != 0) hub_->OutputStartRender(marks.start_render);
  if (marks.first_screen != 0) hub_->OutputFirstScreen(marks.first_screen);
  // The page is shown from its start render on, once the pictures of its
  // milestones are taken: the page is laid out at its whole size for them,
  // and what the browser drew for the window meanwhile would be thrown away.
  if (marks.start_render != 0) {
    hub_->WhenPicturesFiled(
        [window = GetHWND(), page = page_number_] { platform::PostMessage(window, kShowPageMessage, page); });
  }
  if (clock_.Done()) KillPageTimer(kMilestoneTimer);
}

void CFerrolux::OnDocumentComplete(int tab, const std::string& address, int milliseconds) {
  const MilestoneClock::Marks marks = clock_.OnDocumentComplete(milliseconds);
  if (marks.start_render != 0) hub_->OutputStartRender(marks.start_render);
  if (marks.first_screen != 0) hub_->OutputFirstScreen(marks.first_screen);
  const capture::DocumentCompleteInfo info{milliseconds, address.c_str()};
  hub_->OutputDocumentComplete(&info);
  if (play_state_ == kBrowsing) {
    play_state_ = kIdle;
    ShowBrowsingButtons(false);
  }
  if (!address.empty() && thumbnail_wanted_ && tab == 0) {
    thumbnail_wanted_ = false;
    // The thumbnail is made from the page's document-complete picture, which
    // is filed on the hub's picture thread.
    PendingVisit visit{address, tab_browser_ != nullptr ? tab_browser_->GetFirstTabTitle() : std::string(), nullptr};
    if (std::shared_ptr<capture::DataItem> item = hub_->GetCurrentDataItem()) {
      std::lock_guard guard(hub_->lock());
      if (!item->pages.empty()) visit.page = item->pages.back();
    }
    pending_visits_.push_back(std::move(visit));
  }
  hub_->WhenPicturesFiled([window = GetHWND()] { platform::PostMessage(window, kPicturesFiledMessage); });
  if (play_state_ != kScriptPlaying && data_pane_state_) data_pane_state_->HandlePaneEvent(4);
  last_page_end_ = std::chrono::steady_clock::now();
}

void CFerrolux::OnPicturesFiled() {
  // The data pane's rows show the pictures now filed.
  if (data_pane_) data_pane_->ShowHistoryData();
  while (!pending_visits_.empty()) {
    const PendingVisit visit = std::move(pending_visits_.front());
    pending_visits_.pop_front();
    MakeHistoryThumbnail(visit);
    if (url_edit_ != nullptr) url_edit_->SetText(visit.address);
    SendMessage(kRefreshUrlListMessage);
  }
}

bool CFerrolux::page_work_pending() const {
  return hub_->PicturesPending() || !pending_visits_.empty() ||
         (browser_ != nullptr && (browser_->SpareTabPending() || browser_->ClosesPending()));
}

void CFerrolux::MakeHistoryThumbnail(const PendingVisit& visit) {
  if (!history_) return;
  const std::string path = history_->NewThumbnailPath();
  if (visit.page && !path.empty()) {
    image::Bitmap thumbnail;
    if (capture::LoadScreenshotImage(thumbnail, visit.page->screenshots, capture::kDocumentCompletePoint, kThumbnailWidth,
                                     kThumbnailHeight)) {
      image::SavePngFile(path, thumbnail);
    }
  }
  history_->RecordVisit(visit.address, visit.title, path);
  history_->RefreshButtons();
}

void CFerrolux::OnBrowserTabRemoved(int) {
  if (tab_browser_ != nullptr && tab_browser_->GetTabCount() == 0) HandleViewPaneEvent(1);
}

void CFerrolux::OnPageTimeout() {
  platform::DebugTrace("+++++End Timer:%lu+++++\n", static_cast<unsigned long>(Ticks()));
  if (play_state_ != kScriptPlaying) {
    StopBrowsing();
    play_state_ = kIdle;
    ShowBrowsingButtons(false);
    if (data_pane_) data_pane_->ShowHistoryData();
  }
  KillPageTimer(kPageTimeoutTimer);
}

void CFerrolux::StopBrowsing() {
  if (tab_browser_ != nullptr) {
    if (browser::Tab* page = tab_browser_->GetTabBrowserControl(tab_browser_->GetCurrentIndex())) {
      page->Stop();
      if (chart_host_) chart_host_->OutputPageEnd();
    }
  }
  // Released also without a current tab: the page's capture period ends here.
  HttpHook_Release();
}

int CFerrolux::StartScriptReplay() {
  if (play_state_ == kBrowsing) {
    MessageBox("当前正在进行网址浏览，请先停止后再进行脚本播放！", 0x30);
    return 0;
  }
  if (play_state_ == kScriptPlaying) {
    MessageBox("当前正在进行脚本播放，请先停止后再进行新的脚本播放！", 0x30);
    return 0;
  }
  if (stop_button_ != nullptr) stop_button_->SetToolTip("停止播放脚本");
  if (script_manager_.GetScriptDocument() == nullptr || tab_browser_ == nullptr) return 0;
  tab_browser_->RemoveAllTabs();
  HttpHook_Release();
  HttpHook_Init();
  hub_->SetStrategy(std::make_unique<capture::PlayScriptDeal>());
  hub_->NewDataItem();
  play_state_ = kScriptPlaying;
  ShowBrowsingButtons(true);
  tab_browser_->EnableTabWindows(false);
  player_ = std::make_unique<script_manager::Player>();
  player_->SetPlayerCallback(this);
  player_->StartReplay(tab_browser_, &script_manager_);
  return 1;
}

void CFerrolux::StopScriptReplay() {
  if (!player_) return;
  // A running player reports its end through OnReplayEnded, which comes
  // back here with the player retired.
  if (player_->IsRunning()) player_->StopReplay();
  RetirePlayer();
  BackToIdle();
}

void CFerrolux::OnReplayEnded(int code) {
  if (data_pane_state_) data_pane_state_->HandlePaneEvent(3);
  // The player is still inside this call: it is deleted once it returned.
  RetirePlayer();
  BackToIdle();
  if (code == script_manager::kReplayFailed) MessageBox("播放失败！", 0x30, "提示");
  if (tab_browser_ != nullptr) tab_browser_->RemoveAllTabs();
  HandleViewPaneEvent(1);
}

void CFerrolux::BackToIdle() {
  play_state_ = kIdle;
  ShowBrowsingButtons(false);
  if (tab_browser_ != nullptr) tab_browser_->EnableTabWindows(true);
}

void CFerrolux::ShowBrowsingButtons(bool busy) {
  if (navigate_button_ != nullptr) navigate_button_->SetVisible(!busy);
  if (stop_button_ != nullptr) stop_button_->SetVisible(busy);
  RefreshCommandStates();
}

std::unique_ptr<image::Bitmap> CFerrolux::GetSnapShot() {
  return tab_browser_ != nullptr ? tab_browser_->CaptureWholePage() : nullptr;
}

capture::SnapShotTaker CFerrolux::PrepareSnapShot() {
  // A replay goes on to its next action as soon as a page completes, and
  // ends by removing its tabs: its pictures are taken at once, while the
  // page is still the one in the tab.
  if (tab_browser_ == nullptr || play_state_ == kScriptPlaying) return {};
  return tab_browser_->PrepareWholePageCapture();
}

}  // namespace app
