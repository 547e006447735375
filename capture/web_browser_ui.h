#pragma once
// CDUIWebBrowserUI: the host control set to the browser's class. It turns
// the hosted page's events into browser events for its advised sinks, in
// the order the page reports them: before-navigate (top-level documents
// only; navigations of frames are never reported), document complete (each
// frame's document, then the top-level one), new window and title change.
//
// Sinks are borrowed; a sink advised with Advise is called until Unadvise.
// The control may be deleted by a sink's handling: the remaining sinks are
// then not called. Window thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "capture/activex_ui.h"

namespace capture {

struct WebBrowserEvent {
  enum Kind { kBeforeNavigate, kDocumentComplete, kNewWindow, kTitleChange };
  Kind kind = kBeforeNavigate;
  std::string url;    // navigation, completed document, new window
  std::string title;  // title change
  browser::FrameInfo frame;  // document complete
  browser::NewWindowRequest* request = nullptr;  // new window
  bool user_initiated = false;  // new window
  bool* cancel = nullptr;  // before-navigate and new window
};

class IWebBrowserEvents {
 public:
  virtual ~IWebBrowserEvents() = default;
  virtual void Invoke(const WebBrowserEvent& event) = 0;
};

class CDUIWebBrowserUI : public CDUIActiveXUI {
 public:
  CDUIWebBrowserUI();
  ~CDUIWebBrowserUI() override;

  std::string_view GetClass() const override { return "WebBrowserUI"; }
  void* GetInterface(std::string_view name) override;

  // A cookie for Unadvise; never 0.
  uint32_t Advise(IWebBrowserEvents* sink);
  void Unadvise(uint32_t cookie);

  void OnPageBeforeNavigate(const std::string& url, bool* cancel) override;
  void OnPageFrameLoaded(const browser::FrameInfo& frame) override;
  void OnPageTitleChanged(const std::string& title) override;
  void OnPageNewWindow(browser::NewWindowRequest& request) override;

 private:
  void Fire(const WebBrowserEvent& event);

  std::vector<std::pair<uint32_t, IWebBrowserEvents*>> sinks_;
  uint32_t next_cookie_ = 1;
  // Expires with the control, so that Fire can tell a sink deleted it.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace capture
