/*
 * Hands each browser event to the virtual operation for its kind, with a local cancel flag for
 * navigations and new windows.
 */
#include "capture/action_monitor.h"

namespace capture {

void CActionMonitor::Invoke(const WebBrowserEvent& event) {
  switch (event.kind) {
    case WebBrowserEvent::kTitleChange:
      OnMonitorTitleChange(event.title);
      break;
    case WebBrowserEvent::kBeforeNavigate: {
      bool cancel = false;
      OnMonitorBeforeNavigate(event.url, &cancel);
      // The event's flag is set but not reset, so a cancel already noted there stands.
      if (cancel) *event.cancel = true;
      break;
    }
    case WebBrowserEvent::kDocumentComplete:
      OnMonitorDocumentComplete(event.frame);
      break;
    case WebBrowserEvent::kNewWindow: {
      bool cancel = false;
      OnMonitorNewWindow(*event.request, event.url, &cancel, event.user_initiated);
      if (cancel) *event.cancel = true;
      break;
    }
  }
}

}  // namespace capture
