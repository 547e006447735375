#pragma once
// TabBrowser: the browser area of the main window: a tab strip whose every
// page is a WebBrowser. It opens tabs for the addresses the program gives
// and for the windows pages ask for, navigates them, reports every
// top-level navigation, completed top-level document, new window and
// removed tab to one listener (IBrowserCallback), copies the user's browser
// restrictions into the current tab, switches the tabs' input off and on
// for a replay, draws the whole current page into a bitmap, and tells a
// running replay of every completed document.
//
// Tabs live in the kit's tree; the strip must have joined a window before
// tabs are added. Borrows the browser (null: tabs stay empty), its listener
// and the player. A listener may remove tabs, the reporting one included,
// inside its calls. Window thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "capture/browser_callback.h"
#include "capture/replay_tab_browser.h"
#include "capture/tab_control.h"
#include "platform/image/image.h"

namespace browser {
class Browser;
class NewWindowRequest;
class Tab;
class TabListener;
struct FrameInfo;
}  // namespace browser

namespace capture {

class BrowserOptions;
class WebBrowser;

class TabBrowser : public TabControl, public IReplayTabBrowser {
 public:
  // The frame path ("T(FRAME[0])" for the top-level document) of a
  // completed document of a tab, given by the replay's DOM snapshot.
  using FramePathSource =
      std::function<std::optional<std::string>(browser::Tab& page, int tab, const std::string& frame_id)>;

  explicit TabBrowser(browser::Browser* browser);
  ~TabBrowser() override;

  std::string_view GetClass() const override { return "TabBrowser"; }
  void* GetInterface(std::string_view name) override;

  IBrowserCallback* SetBrowserListener(IBrowserCallback* listener) override;
  IBrowserCallback* GetBrowserListener() const { return listener_; }
  int GetTabCount() const { return GetCount(); }
  // The new tab's index, or -1 when the listener vetoed it. Only the first
  // tab of an empty strip becomes the current one.
  int AddBrowserTab(const std::string& address, const std::string& post_data);
  // Every navigation is a plain request: the post data is not sent.
  bool NavigateTab(int index, const std::string& address, const std::string& post_data);
  WebBrowser* GetTabWebBrowser(int index) const;
  // The tab's page, null for an invalid index or a tab without page.
  browser::Tab* GetTabBrowserControl(int index) const;
  // No hooks and no OnBrowserTabRemoved.
  void RemoveAllTabs();

  // From the tabs' controls.
  void OnNewWindow(const std::string& address, browser::NewWindowRequest& request, bool* cancel,
                   bool user_initiated);
  virtual void OnPageLoaded(const std::string& address, int tab, const browser::FrameInfo& frame, int milliseconds);

  // Copies the restrictions into the current tab's site; they apply to the
  // documents it loads from then on.
  void ApplyBrowserOptions(const BrowserOptions* options);
  // The current tab's page has begun to show something: it is shown from
  // now on (CDUIActiveXUI::ShowPageContent).
  void ShowCurrentPageContent();
  void EnableTabWindows(bool enable);
  bool AreTabWindowsEnabled() const { return tab_windows_enabled_; }
  // The whole current page; null without one, or see CapturePageBitmap.
  std::unique_ptr<image::Bitmap> CaptureWholePage();
  // The same picture of the page current now, to be taken later on any
  // thread; it gives null once that page is closed. Never empty.
  std::function<std::unique_ptr<image::Bitmap>()> PrepareWholePageCapture();

  // IReplayTabBrowser.
  void SetReplayPlayer(IReplayPlayer* player) override { player_ = player; }
  script_manager::CAction* GetPendingPageLoadAction() const override { return pending_page_load_; }
  void SetPendingPageLoadAction(script_manager::CAction* action) override { pending_page_load_ = action; }
  // Plays the action through the installed dispatcher; false without one.
  bool DispatchReplayAction(script_manager::CAction* action) override;

  // The replay's action dispatcher and frame paths come from the replay
  // module, which builds on this one.
  using ReplayDispatcher = std::function<bool(script_manager::CAction* action)>;
  void SetReplayDispatcher(ReplayDispatcher dispatcher) { replay_dispatcher_ = std::move(dispatcher); }

  void SetFramePathSource(FramePathSource source) { frame_path_source_ = std::move(source); }
  // Called after a tab was added or removed and after all were removed, so
  // that the main window can refresh its command states.
  void SetTabsChangedHandler(std::function<void()> handler) { tabs_changed_ = std::move(handler); }
  // The navigation times are ticks: milliseconds of the browser's clock
  // (browser/monotonic_clock.h), so that the moments the browser stamps
  // (a navigation's issue, a load event) and the ones the program takes
  // lie on one time line. Tests may replace the clock; the browser's stamps
  // are then taken as the moment they arrive.
  void SetTickSource(std::function<uint32_t()> ticks) { ticks_ = std::move(ticks); }
  uint32_t TickCount() const;
  // The tick of a moment the browser stamped, in seconds of its clock; now
  // for 0 (no stamp).
  uint32_t TickAt(double browser_seconds) const;
  // The tick at which the tab's current top-level navigation started (the
  // browser issued its document request); nullopt for an invalid index.
  std::optional<uint32_t> GetNavigationStart(int index) const;

 protected:
  void OnTabRemoved(int index) override;
  void OnPageLeaving(DuiLib::CControlUI* page) override;

 private:
  using PageSource = std::function<std::unique_ptr<browser::Tab>(browser::TabListener* listener)>;
  int AddTab(const std::string& address, const std::string& post_data, PageSource source);
  void NotifyTabsChanged();

  browser::Browser* browser_;
  IBrowserCallback* listener_ = nullptr;
  IReplayPlayer* player_ = nullptr;
  script_manager::CAction* pending_page_load_ = nullptr;
  bool tab_windows_enabled_ = true;
  FramePathSource frame_path_source_;
  ReplayDispatcher replay_dispatcher_;
  std::function<void()> tabs_changed_;
  std::function<uint32_t()> ticks_;
};

}  // namespace capture
