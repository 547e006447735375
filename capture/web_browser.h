#pragma once
// WebBrowser: the control of one tab of a TabBrowser. Its monitor keeps the
// tick at which each top-level navigation of the tab's page started (when
// the browser issued its document request) and reports to the owning tab
// browser: the top-level navigation (to the listener, which may cancel it),
// every completed document, top-level or frame, with the milliseconds since
// that navigation started (the top-level one at its load event, as the
// browser stamped both, on the ticks' clock), the windows the page asks
// for, and title changes (as the tab's title).
//
// Borrows its owner, which outlives it. Window thread only.

#include "capture/action_monitor.h"
#include "capture/web_browser_ui.h"

namespace capture {

class WebBrowser : public CDUIWebBrowserUI, public CActionMonitor {
 public:
  explicit WebBrowser(TabBrowser* owner);
  ~WebBrowser() override;

  bool CreateHostedObject() override;
  void ReleaseHostedObject() override;

  // The position of this control among the tab browser's pages; -1 when it
  // is not (or no longer) one of them.
  int GetTabIndex();

  void OnMonitorBeforeNavigate(const std::string& url, bool* cancel) override;
  void OnMonitorDocumentComplete(const browser::FrameInfo& frame) override;
  void OnMonitorNewWindow(browser::NewWindowRequest& request, const std::string& url, bool* cancel,
                          bool user_initiated) override;
  void OnMonitorTitleChange(const std::string& title) override;
};

}  // namespace capture
