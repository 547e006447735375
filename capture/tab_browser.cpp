/*
 * Runs a tab strip whose pages are WebBrowser controls, each able to host a browser::Tab.
 * AddBrowserTab and OnNewWindow both end in AddTab and differ in the PageSource that supplies the
 * page. Events from the pages go to the listener first, then to the replay player or the
 * tabs-changed handler. Pages are looked up by index at the time of use, since a listener may
 * remove tabs during a call and a tab may have no page, so a null result has to be expected.
 */
#include "capture/tab_browser.h"

#include "browser/browser.h"
#include "browser/tab.h"
#include "capture/browser_options.h"
#include "capture/tab_title_item.h"
#include "capture/web_browser.h"
#include "capture/whole_page_capture.h"
#include "kit/tab_layout_ui.h"

namespace capture {
namespace {

constexpr std::chrono::seconds kLaterPictureTimeout{8};

// Takes away the mouse from a control and everything inside it, children
// before their container.
void SetMouseEnabledDeep(DuiLib::CControlUI* control, bool enable) {
  // A control that is no container gives null, which ends the recursion there.
  if (auto* container = static_cast<DuiLib::IContainerUI*>(control->GetInterface("IContainer"))) {
    for (int i = 0; i < container->GetCount(); ++i) SetMouseEnabledDeep(container->GetItemAt(i), enable);
  }
  control->SetMouseEnabled(enable);
}

}  // namespace

TabBrowser::TabBrowser(browser::Browser* browser) : browser_(browser) {}

TabBrowser::~TabBrowser() = default;

void* TabBrowser::GetInterface(std::string_view name) {
  if (name == "TabBrowser" || name == "TabControl" || name == "ChildLayout") return this;
  return CContainerUI::GetInterface(name);
}

// Returns the listener it replaces, so that a caller can put it back later.
IBrowserCallback* TabBrowser::SetBrowserListener(IBrowserCallback* listener) {
  return std::exchange(listener_, listener);
}

uint32_t TabBrowser::TickCount() const { return ticks_ ? ticks_() : DuiLib::GetTickCount(); }

// The test !(x > 0) also catches a NaN, which then gives the present tick. The 64-bit step makes
// the wrap well defined: 4294968.5 s is 4294968500 ms, which less 2^32 gives 1204, whereas casting
// such a double straight to 32 bits would be undefined.
uint32_t TabBrowser::TickAt(double browser_seconds) const {
  if (ticks_ || !(browser_seconds > 0)) return TickCount();
  // Ticks wrap as the clock's milliseconds cut to 32 bits do.
  return static_cast<uint32_t>(static_cast<uint64_t>(browser_seconds * 1000));
}

std::optional<uint32_t> TabBrowser::GetNavigationStart(int index) const {
  const WebBrowser* control = GetTabWebBrowser(index);
  if (control == nullptr) return std::nullopt;
  return control->navigation_start();
}

int TabBrowser::AddBrowserTab(const std::string& address, const std::string& post_data) {
  browser::Browser* browser = browser_;
  // Without a browser the source gives null; the tab is still added and its index returned, but it
  // has no page to navigate.
  return AddTab(address, post_data, [browser](browser::TabListener* listener) -> std::unique_ptr<browser::Tab> {
    if (browser == nullptr) return nullptr;
    std::string error;
    return browser->OpenTab(listener, &error);
  });
}

// The order matters: the veto comes before anything is built, the control joins the strip before
// its page is made, and the page is made before NavigateTab looks it up.
int TabBrowser::AddTab(const std::string& address, const std::string& post_data, PageSource source) {
  if (listener_ != nullptr) {
    bool veto = false;
    listener_->OnBeforeNewTab(true, address, &veto);
    if (veto) return -1;
  }
  auto* page = new WebBrowser(this);
  page->SetPageSource(std::move(source));
  if (!InsertTab(GetTabCount(), page, address)) return -1;
  // Made now, so that the tab can navigate before its first layout.
  page->CreateHostedObject();
  const int index = GetTabCount() - 1;
  if (!address.empty()) NavigateTab(index, address, post_data);
  // A tab opened while input is switched off starts with it off too; for the other tabs this only
  // repeats their state.
  if (!tab_windows_enabled_) EnableTabWindows(false);
  NotifyTabsChanged();
  return index;
}

bool TabBrowser::NavigateTab(int index, const std::string& address, const std::string& /*post_data*/) {
  browser::Tab* page = GetTabBrowserControl(index);
  return page != nullptr && page->Navigate(address);
}

WebBrowser* TabBrowser::GetTabWebBrowser(int index) const { return dynamic_cast<WebBrowser*>(GetPage(index)); }

browser::Tab* TabBrowser::GetTabBrowserControl(int index) const {
  WebBrowser* control = GetTabWebBrowser(index);
  return control != nullptr ? control->GetHostedPage() : nullptr;
}

void TabBrowser::RemoveAllTabs() {
  RemoveAllTabsQuietly();
  NotifyTabsChanged();
}

void TabBrowser::OnTabRemoved(int index) {
  if (listener_ != nullptr) listener_->OnBrowserTabRemoved(index);
  NotifyTabsChanged();
}

void TabBrowser::OnPageLeaving(DuiLib::CControlUI* page) {
  // A removed tab closes its page at once, so that nothing the page still
  // had on its way reaches this strip or its listener.
  if (auto* control = dynamic_cast<WebBrowser*>(page)) control->ReleaseHostedObject();
}

void TabBrowser::NotifyTabsChanged() {
  if (tabs_changed_) tabs_changed_();
}

void TabBrowser::OnNewWindow(const std::string& address, browser::NewWindowRequest& request, bool* cancel,
                             bool user_initiated) {
  if (listener_ != nullptr) {
    listener_->OnBeforeNewTab(user_initiated, address, cancel);
    if (*cancel) return;
  }
  // The empty address keeps AddTab from navigating the new tab itself. The lambda borrows request,
  // which is only known to live for this call, so the page has to be made inside AddTab.
  const int index = AddTab("", "", [&request](browser::TabListener* listener) { return request.Accept(listener); });
  // Two failures refuse the window: no tab at all, and a tab that got no page.
  if (index < 0 || GetTabBrowserControl(index) == nullptr) *cancel = true;
}

void TabBrowser::OnPageLoaded(const std::string& address, int tab, const browser::FrameInfo& frame,
                              int milliseconds) {
  browser::Tab* page = GetTabBrowserControl(tab);
  if (listener_ != nullptr && page != nullptr && frame.is_top) {
    listener_->OnDocumentComplete(tab, address, milliseconds);
    // The listener may have removed the tab.
    page = GetTabBrowserControl(tab);
  }
  // Documents of frames below the top skip the listener but still reach the player.
  if (player_ == nullptr || page == nullptr) return;
  FramePathSource source = frame_path_source_;
  const std::string frame_id = frame.frame_id;
  // The closure may run after this call, so it owns copies of the source and the frame id and
  // looks the tab up afresh; an index without a page by then gives nullopt. It also holds this, so
  // it must not run once the strip is destroyed.
  player_->OnReplayDocumentLoaded(tab, [this, source, tab, frame_id]() -> std::optional<std::string> {
    browser::Tab* current = GetTabBrowserControl(tab);
    if (!source || current == nullptr) return std::nullopt;
    return source(*current, tab, frame_id);
  });
}

void TabBrowser::ApplyBrowserOptions(const BrowserOptions* options) {
  WebBrowser* control = GetTabWebBrowser(GetCurrentIndex());
  if (options == nullptr || control == nullptr || control->GetSite() == nullptr) return;
  CDUIActiveXCtrl* site = control->GetSite();
  site->SetRunScripts(options->GetRunJava());
  site->SetRunJava(options->GetRunJava());
  site->SetDownloadActiveX(options->GetDownloadActiveX());
  site->SetRunActiveX(options->GetRunActiveX());
}

void TabBrowser::EnableTabWindows(bool enable) {
  // Kept for tabs added later, which AddTab brings into the same state.
  tab_windows_enabled_ = enable;
  for (int i = 0; i < GetTabCount(); ++i) {
    if (WebBrowser* control = GetTabWebBrowser(i)) control->SetHostWindowEnabled(enable);
    SetMouseEnabledDeep(GetTitleItem(i), enable);
  }
}

void TabBrowser::ShowCurrentPageContent() {
  if (WebBrowser* control = GetTabWebBrowser(GetCurrentIndex())) control->ShowPageContent();
}

std::unique_ptr<image::Bitmap> TabBrowser::CaptureWholePage() {
  WebBrowser* control = GetTabWebBrowser(GetCurrentIndex());
  browser::Tab* page = control != nullptr ? control->GetHostedPage() : nullptr;
  if (page == nullptr) return nullptr;
  return CapturePageBitmap(*page, control->GetViewportSize());
}

// Takes a shared handle to the page and the viewport size now, so the returned function touches
// neither the strip nor the control when it runs. Without a page the caller still gets a callable
// function, one that returns null.
std::function<std::unique_ptr<image::Bitmap>()> TabBrowser::PrepareWholePageCapture() {
  WebBrowser* control = GetTabWebBrowser(GetCurrentIndex());
  browser::Tab* page = control != nullptr ? control->GetHostedPage() : nullptr;
  if (page == nullptr) return [] { return std::unique_ptr<image::Bitmap>(); };
  // A page the browser does not draw (one in a tab no longer in front)
  // gives no picture rather than holding up the milestones behind it.
  return [shared = page->ShareForCalls(), shown = control->GetViewportSize()] {
    return CapturePageBitmap(*shared, shown, kLaterPictureTimeout);
  };
}

bool TabBrowser::DispatchReplayAction(script_manager::CAction* action) {
  // Calling an empty std::function would throw, so that test comes first. False also stands for a
  // dispatcher that returned false.
  return replay_dispatcher_ && replay_dispatcher_(action);
}

}  // namespace capture
