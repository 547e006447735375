#pragma once
// CFerrolux: the main window of Ferrolux and the hub of its user interface.
// It makes the data hub and the parts it hosts (chart host, panes, pane
// states, commands: main_window_parts.h), finds the skin's named controls,
// places the tab browser in "browser_area", wires the hub's outputs, owns
// the window's timers and private messages, and runs the road of a page:
// an address accepted, a tab that navigates, the capture restarted before
// every top-level navigation, start render and first screen timed by
// polling the page's height, document complete, the time-out, stop, and
// the start, stop and end of a script replay.
//
// One clock per page: its milestones count on its tab's time line, in
// milliseconds from when the browser issued the document request, as its
// elements' start times do: start render and first screen at the tick that
// asked for the height that marked them (a height the page answers after
// its load event counts for nothing), document complete at the browser's
// own stamp of the load event (capture/tab_browser.h).
//
// Timers (on the window): 1 every 10 ms polls the page's height, 2 ends a
// browsing page at the "timeout" setting, 3 is the shadow's (ShadowWnd), 4
// builds the chart tabs once. Private messages: 1179 a URL-list entry was
// clicked, 1180 another process asks whether to update now, 2024 rebuild
// the URL list, WM_COPYDATA the recorder's path of a saved script. Only
// 1180 and WM_COPYDATA are taken from other processes (of the same user).
//
// Ownership: one object per process, made and deleted by WinMain (see
// ferrolux_app.h); it owns the hub, its parts, the script manager and the
// running Player; the kit's control tree owns the tab browser. Borrows the
// browser, which outlives it. Registers itself as the process-wide main
// window while it lives. Window thread only.

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/data_pane_host.h"
#include "app/main_window_link.h"
#include "app/main_window_parts.h"
#include "app/milestone_clock.h"
#include "app/shadow_wnd.h"
#include "capture/browser_callback.h"
#include "capture/browser_options.h"
#include "capture/custom_header.h"
#include "capture/data_control_center.h"
#include "script/player.h"
#include "script/script_manager.h"

namespace browser {
class Browser;
}
namespace capture {
class TabBrowser;
}
namespace DuiLib {
class CEditUI;
}

namespace app {

class TabChartUI;
class UrlComboUI;

// The play states of the main window.
enum MainPlayState : int { kIdle = 0, kScriptPlaying = 1, kBrowsing = 2 };

inline constexpr unsigned kRefreshUrlListMessage = 2024;
inline constexpr unsigned kUpdateQuestionMessage = 1180;
// Posted from the hub's picture thread: the pictures asked for up to a
// document complete are filed.
inline constexpr unsigned kPicturesFiledMessage = DuiLib::WM_USER + 0x52;
// Posted to itself: the data pane rebuilds its list.
inline constexpr unsigned kShowDataListMessage = DuiLib::WM_USER + 0x53;
// Posted from the hub's picture thread: the pictures of a page's start
// render are filed, and the page is shown from then on (wParam: the page's
// number, see page_number_).
inline constexpr unsigned kShowPageMessage = DuiLib::WM_USER + 0x54;
inline constexpr char kMessageCaption[] = "衡岚页面分析专家";

// The UTF-16 path of a WM_COPYDATA message as UTF-8: up to the first NUL or
// the end of the data (an odd last byte is dropped); empty when there is no
// data or it is not valid UTF-16.
std::string CopyDataToText(const platform::CopyDataStruct* data);
// The script path of a "script://" address: the address trimmed, with every
// "script://" (in any letter case) removed; the path keeps its letter case.
std::string ExtractScriptPath(std::string_view address);
// Whether the address, trimmed and lower-cased, begins with "script://".
bool IsScriptAddress(std::string_view address);
// Whether a top-level navigation to this address is cancelled without a
// capture: "res://", "javascript:" and "about:blank", in any letter case.
bool IsUncapturedAddress(std::string_view address);
// The URL list's text of an entry: an icon, then the address with the
// characters of the list's markup escaped.
std::string UrlListText(std::string_view icon_file, std::string_view address);
// An entry's text less its markup, the escapes turned back.
std::string UrlListPlainText(std::string_view text);
// The page time-out from the "timeout" setting, in milliseconds: the
// seconds are taken between 1 and 3600.
uint32_t PageTimeoutMs(int timeout_seconds);

class CFerrolux : public ShadowWnd,
                  public capture::IBrowserCallback,
                  public script_manager::IPlayerCallback,
                  public capture::ISnapShot,
                  public IMainWindowLink,
                  public IDataPaneHost {
 public:
  static constexpr uintptr_t kMilestoneTimer = 1;
  static constexpr uint32_t kMilestoneTimerMs = 10;
  static constexpr uintptr_t kPageTimeoutTimer = 2;
  static constexpr uintptr_t kChartTabsTimer = 4;
  // The navigate button and Enter wait this long after a page end.
  static constexpr std::chrono::milliseconds kNavigateGuard{100};
  // Two addresses are accepted at least this far apart.
  static constexpr uint32_t kAddressRateLimitMs = 10;
  static constexpr size_t kMaxDataItems = 20;

  CFerrolux(browser::Browser* browser, MainWindowParts parts);
  ~CFerrolux() override;

  // Makes the window "Ferrolux" from the skin and shows it centred.
  bool CreateMainWindow();
  // Closes the window as its close button does, without asking about
  // unsaved data, also while that question or another box of the window is
  // up (it goes with the window): for a request to end from outside.
  void CloseWithoutQuestion();

  // The page's height in CSS pixels for timer 1; tests replace it.
  using PageHeightSource = std::function<std::optional<int>()>;
  void SetPageHeightSource(PageHeightSource source) { page_height_ = std::move(source); }
  // Milliseconds of the browser's clock (browser/monotonic_clock.h), the
  // clock of the tab browser's ticks: the milestones lie on the time line
  // of the page's navigation and its elements. Tests replace it.
  void SetTickSource(std::function<uint32_t()> ticks) { ticks_ = std::move(ticks); }

  // The page-load control.
  void NavigateToUrl(const std::string& text) override;
  void StartBrowsing(const std::string& address);
  void StopBrowsing();
  int StartScriptReplay();
  void StopScriptReplay();
  void OpenScriptFromAddress(const std::string& path) override;
  // The tick of timer 1: asks the current page for its height, unless a
  // reading is on its way; the answer is taken as the page's height then.
  void MeasureFirstScreen();
  // The tick of timer 2.
  void OnPageTimeout();

  // capture::IBrowserCallback.
  void OnBeforeNewTab(bool opened_by_request, const std::string& address, bool* veto) override;
  void OnBeforeNavigate(int tab, const std::string& address, bool* cancel) override;
  void OnDocumentComplete(int tab, const std::string& address, int milliseconds) override;
  void OnBrowserTabRemoved(int tab) override;
  // script_manager::IPlayerCallback.
  void OnReplayEnded(int code) override;
  // capture::ISnapShot.
  std::unique_ptr<image::Bitmap> GetSnapShot() override;
  capture::SnapShotTaker PrepareSnapShot() override;

  // IMainWindowLink.
  platform::WindowHandle GetMainWindowHandle() const override { return GetHWND(); }
  void RemoveHistoryEntry(const std::string& address) override;
  void RefreshHistoryButtons() override;
  void HandleViewPaneEvent(int event) override;
  void ToggleChartArea() override;

  // IDataPaneHost.
  int GetPlayState() const override { return play_state_; }
  void UpdateSaveAllState() override { RefreshCommandStates(); }
  void UpdateSaveSelectedState() override { RefreshCommandStates(); }
  void RunMenuCommand(int command_id) override { ExecuteCommand(command_id); }

  void RefreshUrlCombo();
  // Shows the refusal when the hub holds the most items it may.
  bool RefuseWhenTooManyItems();
  // The data pane's open dialog (unless the hub is full); the data-pane
  // state hears of data that was opened.
  void OpenData();
  // For the script pane: an event to the data-pane state, an opened
  // script's history entry, and the replay commands' states.
  void HandleDataPaneEvent(int event);
  void AddScriptHistoryEntry(const std::string& path, const std::string& title, const std::string& image);
  void RefreshStartPlayState() { RefreshCommandStates(); }
  void Notify(DuiLib::TNotifyUI& msg) override;
  DuiLib::CControlUI* CreateControl(std::string_view class_name) override;

  // State, for the parts and the tests.
  int play_state() const { return play_state_; }
  capture::DataControlCenter& hub() { return *hub_; }
  std::shared_ptr<capture::DataControlCenter> shared_hub() const { return hub_; }
  capture::TabBrowser* tab_browser() const { return tab_browser_; }
  script_manager::CScriptManager& script_manager() { return script_manager_; }
  capture::CCustomHeader& custom_header() { return custom_header_; }
  int first_screen() const { return clock_.first_screen(); }
  int start_render() const { return clock_.start_render(); }
  bool closing() const { return closing_; }
  bool timer_running(uintptr_t id) const;
  // Whether the work a page leaves after its document complete (its
  // pictures, the history's thumbnail, the browser's tab kept ready for the
  // next address, the closing of the page the address replaced) is still
  // to be done.
  bool page_work_pending() const;
  IChartHostPart* chart_host() const { return chart_host_.get(); }
  IDataPanePart* data_pane() const { return data_pane_.get(); }
  browser::Browser* browser() const { return browser_; }

 protected:
  std::string_view GetWindowClassName() const override { return "Ferrolux"; }
  std::string GetSkinFolder() override { return "UI\\"; }
  std::string GetSkinFile() override { return "Skin.xml"; }
  void InitWindow() override;
  void OnFinalMessage(DuiLib::HWND hwnd) override;
  DuiLib::LRESULT HandleMessage(DuiLib::UINT msg, DuiLib::WPARAM wParam, DuiLib::LPARAM lParam) override;
  void OnUnhandledKey(int key) override;

 private:
  void BindNamedControls();
  void PlaceTabBrowser();
  void SetUpUrlBox();
  bool OnUrlBoxSized(void* param);
  bool OnSharedHover(void* param);
  void WireHubOutputs();
  void ClearHubOutputs();

  bool HandleClick(const std::string& name);
  void OnNavigateClick();
  void OnStopClick();
  void OnShowPaneClick();
  // "MaxBtn" shown while the window is not maximized, "RestoreBtn" while it is.
  void ShowZoomButtons();
  bool EditHasFocus();
  void ExecuteCommand(int command_id);
  // Opens a menu at the bottom-left corner of `control` (none: nothing).
  void ShowMenuBelow(DuiLib::CControlUI* control, const char* menu_file);
  void BindVirtualWindows();
  void RefreshCommandStates();

  void OnMainWindowClose();
  // The closing's teardown, from stopping the page to destroying the window.
  void TearDown();
  bool AskAboutUnsavedData();
  void OnUrlEntryClicked(DuiLib::CControlUI* entry);
  void OnCopyData(const platform::CopyDataStruct* data);
  void AddChartTabs();

  void ShowBrowsingButtons(bool busy);
  void ApplyCustomHeaderToCapture();
  void RefreshBrowserOptions();
  // The page's time line starts with tab's navigation.
  void StartPageTimers(int tab);
  // A height the page had at tick.
  void OnPageHeight(int height, uint32_t tick);
  void KillPageTimer(uintptr_t id);
  // Visits waiting for their page's pictures: address, title and page at
  // its document complete.
  struct PendingVisit {
    std::string address;
    std::string title;
    std::shared_ptr<capture::PageElement2> page;
  };
  // The milestone pictures asked for up to a document complete are filed.
  void OnPicturesFiled();
  void MakeHistoryThumbnail(const PendingVisit& visit);
  void RetirePlayer();
  void BackToIdle();
  uint32_t Ticks() const;
  int MessageBox(std::string_view text, unsigned flags, std::string_view caption = kMessageCaption);

  browser::Browser* browser_;
  MainWindowParts parts_;
  // The hub and the chart host outlive the panes that use them.
  std::shared_ptr<capture::DataControlCenter> hub_;
  std::unique_ptr<IChartHostPart> chart_host_;
  std::unique_ptr<IPaneStatePart> data_pane_state_;
  std::unique_ptr<IPaneStatePart> view_pane_state_;
  std::unique_ptr<IScriptPanePart> script_pane_;
  std::unique_ptr<IDataPanePart> data_pane_;
  std::unique_ptr<IHistoryPart> history_;
  script_manager::CScriptManager script_manager_;
  capture::BrowserOptions browser_options_;
  capture::CCustomHeader custom_header_;
  std::unique_ptr<ICommandPart> commands_;
  std::unique_ptr<script_manager::Player> player_;
  // A Player whose replay has ended, deleted once its last call returned.
  std::unique_ptr<script_manager::Player> retired_player_;

  // Named controls, not owned.
  DuiLib::CEditUI* url_edit_ = nullptr;
  UrlComboUI* url_combo_ = nullptr;
  TabChartUI* user_chart_ = nullptr;
  DuiLib::CControlUI* view_tab_ = nullptr;
  DuiLib::CControlUI* data_module_ = nullptr;
  DuiLib::CControlUI* max_button_ = nullptr;
  DuiLib::CControlUI* restore_button_ = nullptr;
  DuiLib::CControlUI* show_pane_button_ = nullptr;
  DuiLib::CControlUI* navigate_button_ = nullptr;
  DuiLib::CControlUI* stop_button_ = nullptr;
  DuiLib::CControlUI* chart_pane_ = nullptr;
  DuiLib::CControlUI* browser_area_ = nullptr;
  capture::TabBrowser* tab_browser_ = nullptr;

  int play_state_ = kIdle;
  bool thumbnail_wanted_ = false;
  bool closing_ = false;
  bool chart_tabs_built_ = false;
  int show_pane_clicks_ = 0;
  int remembered_chart_height_ = -1;
  MilestoneClock clock_;
  uint32_t navigation_start_ = 0;
  // Counts top-level navigations, so that a late height reading of an
  // earlier page is dropped.
  uint64_t page_number_ = 0;
  bool height_reading_ = false;
  uintptr_t milestone_timer_ = 0;
  uintptr_t timeout_timer_ = 0;
  std::chrono::steady_clock::time_point last_page_end_;
  std::optional<uint32_t> last_accepted_address_;
  PageHeightSource page_height_;
  std::deque<PendingVisit> pending_visits_;
  std::function<uint32_t()> ticks_;
};

}  // namespace app
