/*
 * Passes the events of a hosted page on to the advised sinks. Each OnPage method packs its
 * arguments into a WebBrowserEvent and hands it to Fire, which calls the sinks in the order they
 * were advised. The cancel and request pointers in an event refer to objects of the caller, so a
 * sink may use them only during Invoke.
 */
#include "capture/web_browser_ui.h"

#include <algorithm>

namespace capture {

CDUIWebBrowserUI::CDUIWebBrowserUI() { SetClassId(WebBrowserClassId()); }

CDUIWebBrowserUI::~CDUIWebBrowserUI() { sinks_.clear(); }

void* CDUIWebBrowserUI::GetInterface(std::string_view name) {
  if (name == "WebBrowser" || name == "ActiveX" || name == "Control") return this;
  return nullptr;
}

uint32_t CDUIWebBrowserUI::Advise(IWebBrowserEvents* sink) {
  const uint32_t cookie = next_cookie_++;
  sinks_.emplace_back(cookie, sink);
  return cookie;
}

void CDUIWebBrowserUI::Unadvise(uint32_t cookie) {
  // An unknown or already withdrawn cookie matches no entry, so a repeated call changes nothing.
  std::erase_if(sinks_, [cookie](const auto& entry) { return entry.first == cookie; });
}

void CDUIWebBrowserUI::Fire(const WebBrowserEvent& event) {
  // Held on the stack, this outlives the control. Once it has expired no member may be touched,
  // which is why the loop tests it before reading sinks_.
  std::weak_ptr<bool> alive = alive_;
  // A copy, because a sink may advise or withdraw others while the loop runs and so invalidate
  // iterators into sinks_. A sink added meanwhile first hears the next event.
  const auto sinks = sinks_;
  for (const auto& [cookie, sink] : sinks) {
    if (alive.expired()) return;
    // A sink withdrawn by an earlier one is not called.
    const auto withdrawn_cookie = cookie;
    const bool advised = std::any_of(sinks_.begin(), sinks_.end(),
                                     [&](const auto& entry) { return entry.first == withdrawn_cookie; });
    if (advised) sink->Invoke(event);
  }
}

void CDUIWebBrowserUI::OnPageBeforeNavigate(const std::string& url, bool* cancel) {
  WebBrowserEvent event;
  event.kind = WebBrowserEvent::kBeforeNavigate;
  event.url = url;
  event.cancel = cancel;
  Fire(event);
}

void CDUIWebBrowserUI::OnPageFrameLoaded(const browser::FrameInfo& frame) {
  WebBrowserEvent event;
  event.kind = WebBrowserEvent::kDocumentComplete;
  event.url = frame.url;
  event.frame = frame;
  Fire(event);
}

void CDUIWebBrowserUI::OnPageTitleChanged(const std::string& title) {
  WebBrowserEvent event;
  event.kind = WebBrowserEvent::kTitleChange;
  event.title = title;
  Fire(event);
}

void CDUIWebBrowserUI::OnPageNewWindow(browser::NewWindowRequest& request) {
  bool cancel = false;
  WebBrowserEvent event;
  event.kind = WebBrowserEvent::kNewWindow;
  event.url = request.url();
  event.request = &request;
  // A window opened by the user's own gesture, as a click or a key opens it.
  event.user_initiated = request.user_gesture();
  event.cancel = &cancel;
  Fire(event);
  // A cancelled window is never accepted; the browser layer closes it.
}

}  // namespace capture
