#pragma once
// The two sides of a replay in the browser tabs.
//
// IReplayTabBrowser is what the replay's player asks of the tab browser:
// its listener for the length of the replay, its reference to the running
// player, its pending "PageLoad" action and the action dispatcher.
// IReplayPlayer is what the tab browser's page-loaded handling tells the
// running player. Neither side owns the other; the player clears every
// reference it left in the tab browser when its replay ends. Window thread
// only.

#include <functional>
#include <optional>
#include <string>

namespace script_manager {
class CAction;
}

namespace capture {

class IBrowserCallback;
class IReplayPlayer;

class IReplayTabBrowser {
 public:
  virtual ~IReplayTabBrowser() = default;
  // Installs a listener and returns the one it replaced.
  virtual IBrowserCallback* SetBrowserListener(IBrowserCallback* listener) = 0;
  // The running replay, told of every completed document; null between
  // replays.
  virtual void SetReplayPlayer(IReplayPlayer* player) = 0;
  // The dispatched "PageLoad" action still waiting for its document;
  // borrowed from the loaded script.
  virtual script_manager::CAction* GetPendingPageLoadAction() const = 0;
  virtual void SetPendingPageLoadAction(script_manager::CAction* action) = 0;
  // Plays one action on the page and tells whether it worked. A "PageLoad"
  // action only becomes the pending one.
  virtual bool DispatchReplayAction(script_manager::CAction* action) = 0;
};

class IReplayPlayer {
 public:
  // Computes a completed document's frame path ("T(FRAME[0])" for the
  // top-level one) in a fresh snapshot of its tab, or nothing when it cannot
  // (the document or its tab is gone).
  using FramePath = std::function<std::optional<std::string>()>;

  virtual ~IReplayPlayer() = default;
  // A document of the tab (its top-level one or a frame's) has completed.
  // The player calls frame_path only for a "PageLoad" action that waits on
  // this tab, now or when such an action is played later, and may keep it
  // while the replay runs. The player may end its replay here, and its
  // owner may delete it before this returns.
  virtual void OnReplayDocumentLoaded(int tab, const FramePath& frame_path) = 0;
};

}  // namespace capture
