/*
 * Links the page events of one tab to the tab browser that owns it. Once the hosted object exists,
 * the control advises itself as a sink of its own events, which then reach the OnMonitor handlers
 * and go on to owner_ or its listener. A navigation leaves its start tick in navigation_start_,
 * and document completions are timed against it.
 */
#include "capture/web_browser.h"

#include "browser/tab.h"
#include "capture/tab_browser.h"
#include "kit/container_ui.h"

namespace capture {

WebBrowser::WebBrowser(TabBrowser* owner) : CActionMonitor(owner) {}

WebBrowser::~WebBrowser() {
  Unadvise(cookie_);
  cookie_ = 0;
}

bool WebBrowser::CreateHostedObject() {
  if (!CDUIWebBrowserUI::CreateHostedObject()) return false;
  cookie_ = Advise(this);
  return true;
}

void WebBrowser::ReleaseHostedObject() {
  Unadvise(cookie_);
  // Advise never hands out 0, so the destructor's own Unadvise then matches no sink.
  cookie_ = 0;
  CDUIWebBrowserUI::ReleaseHostedObject();
}

int WebBrowser::GetTabIndex() {
  DuiLib::CControlUI* parent = GetParent();
  // GetInterface doubles as the type test: a parent that is no tab layout has no index to give.
  if (parent == nullptr || parent->GetInterface("TabLayout") == nullptr) return -1;
  return static_cast<DuiLib::CContainerUI*>(parent->GetInterface("TabLayout"))->GetItemIndex(this);
}

// Each handler calls its owner last: the owner's listener may remove this
// tab, and with it this control, in that call.

void WebBrowser::OnMonitorBeforeNavigate(const std::string& url, bool* cancel) {
  // The page reports top-level navigations only; frames keep the start.
  if (owner_ == nullptr) {
    navigation_start_ = 0;
    return;
  }
  const browser::Tab* page = GetHostedPage();
  navigation_start_ = owner_->TickAt(page != nullptr ? page->navigation_issued_at() : 0);
  const int tab = GetTabIndex();
  IBrowserCallback* listener = owner_->GetBrowserListener();
  // The listener is asked only if the owner finds this very page at that index, so it never gets a
  // number that belongs to another page.
  if (listener != nullptr && owner_->GetTabBrowserControl(tab) == GetHostedPage()) {
    listener->OnBeforeNavigate(tab, url, cancel);
  }
}

void WebBrowser::OnMonitorDocumentComplete(const browser::FrameInfo& frame) {
  if (owner_ == nullptr) return;
  // A start at tick 1000 and a load event at tick 1350 give 350. Frames are measured from the same
  // top-level start.
  const int elapsed = static_cast<int>(owner_->TickAt(frame.load_event_at) - navigation_start_);
  owner_->OnPageLoaded(frame.url, GetTabIndex(), frame, elapsed);
}

void WebBrowser::OnMonitorNewWindow(browser::NewWindowRequest& request, const std::string& url, bool* cancel,
                                    bool user_initiated) {
  if (owner_ != nullptr) owner_->OnNewWindow(url, request, cancel, user_initiated);
}

void WebBrowser::OnMonitorTitleChange(const std::string& title) {
  const int tab = GetTabIndex();
  if (owner_ != nullptr && tab != -1) owner_->SetTabTitle(tab, title);
}

}  // namespace capture
