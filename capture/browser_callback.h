#pragma once
// IBrowserCallback: what the tab browser reports to its one listener: the
// main window, or during a replay the player, which passes every call on to
// the main window. The tab browser borrows its listener. Window thread only.

#include <string>

namespace capture {

class IBrowserCallback {
 public:
  virtual ~IBrowserCallback() = default;
  // Before a tab is added; setting *veto refuses it. opened_by_request is
  // true for every tab the program opens itself, and for a page's new
  // window only when the user's own gesture opened it.
  virtual void OnBeforeNewTab(bool opened_by_request, const std::string& address, bool* veto) = 0;
  // Before each top-level navigation of a tab; setting *cancel stops it.
  virtual void OnBeforeNavigate(int tab, const std::string& address, bool* cancel) = 0;
  // A tab's top-level document has completed (frames are not reported),
  // milliseconds after its top-level navigation started.
  virtual void OnDocumentComplete(int tab, const std::string& address, int milliseconds) = 0;
  // After a single tab has been removed (not after removing all tabs).
  virtual void OnBrowserTabRemoved(int tab) = 0;
};

}  // namespace capture
