#pragma once
// CActionMonitor: the second event sink of a browser tab. It measures the
// navigation time of the tab's page and turns the browser events into its
// four operations, which do nothing here; WebBrowser gives them their work.
// It lives and dies with its WebBrowser. Window thread only.

#include <cstdint>
#include <string>

#include "capture/web_browser_ui.h"

namespace capture {

class TabBrowser;

class CActionMonitor : public IWebBrowserEvents {
 public:
  explicit CActionMonitor(TabBrowser* owner) : owner_(owner) {}

  void Invoke(const WebBrowserEvent& event) override;

  virtual void OnMonitorBeforeNavigate(const std::string& url, bool* cancel) { (void)url, (void)cancel; }
  virtual void OnMonitorDocumentComplete(const browser::FrameInfo& frame) { (void)frame; }
  virtual void OnMonitorNewWindow(browser::NewWindowRequest& request, const std::string& url, bool* cancel,
                                  bool user_initiated) {
    (void)request, (void)url, (void)cancel, (void)user_initiated;
  }
  virtual void OnMonitorTitleChange(const std::string& title) { (void)title; }

  // The tick (TabBrowser::TickCount) at which the page's current top-level
  // navigation started.
  uint32_t navigation_start() const { return navigation_start_; }

 protected:
  uint32_t cookie_ = 0;
  TabBrowser* owner_;
  uint32_t navigation_start_ = 0;
};

}  // namespace capture
