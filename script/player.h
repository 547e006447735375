#pragma once
// Player: replays the loaded script action by action in the browser tabs.
//
// The owner (the main window) creates one Player per replay, sets its
// callback, enters its own replay state and calls StartReplay; it deletes
// the Player after OnReplayEnded, which may come before StartReplay
// returns and may delete the Player inside it, whichever call ended the
// replay (start, timer, completed document, stop). A user stop goes
// through StopReplay.
//
// While running, the Player is the tab browser's listener and passes every
// browser call on, unchanged, to the listener it replaced; it hands one
// action at a time to the tab browser's dispatcher and waits on timer 1 of
// its own window: an action's wait, a "PageLoad" action's timeout (the
// tab browser reports completed documents meanwhile), or the 500 ms
// between two keys of a "KeyEvent" action. Actions without a wait follow
// each other at once, in a loop.
//
// The documents completed since the last action other than a "PageLoad"
// was dispatched are remembered with their tabs, so that a "PageLoad" whose
// document loaded during the wait of the action before it (a navigation's
// wait, say) ends at once; each remembered document ends one wait. A
// document that completed before that action (a click that submits a form,
// a key, a navigation) was dispatched is forgotten then and ends no wait.
// A tab's documents are also forgotten when it begins another top-level
// navigation, all of them when a tab is removed.
//
// Borrows the tab browser, the script manager (whose document must stay
// loaded and unchanged while running) and the callback. Deleting a running
// Player gives the tab browser back its listener without reporting an end.
// Window thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "capture/browser_callback.h"
#include "capture/replay_tab_browser.h"
#include "script/alertable.h"
#include "script/script_manager.h"

namespace script_manager {

enum ReplayEndCode : int {
  kReplayPlayedToEnd = 0,  // no playable action left
  kReplayStopped = 1,      // the user stopped
  kReplayFailed = 2,       // an action failed
};

// What ended a wait of the replay.
enum class WaitEnd {
  kTimeElapsed,     // its timer: an action's wait, a key's, or a "PageLoad" action's time-out
  kDocumentLoaded,  // the document a "PageLoad" action waits for completed, or had completed before
};

class IPlayerCallback {
 public:
  virtual ~IPlayerCallback() = default;
  // The last thing a replay does; the Player may be deleted here.
  virtual void OnReplayEnded(int code) = 0;
};

class Player : public capture::IBrowserCallback, public capture::IReplayPlayer, public Alertable {
 public:
  static constexpr uintptr_t kWaitTimerId = 1;

  explicit Player(WindowTimers* timers = nullptr);
  ~Player() override;

  void SetPlayerCallback(IPlayerCallback* callback) { callback_ = callback; }
  // Told, when a wait ends and before the replay goes on, which action
  // waited (a "KeyEvent" action for each of its keys) and what ended the
  // wait. It must neither stop nor delete the Player.
  using WaitEndListener = std::function<void(const CAction& action, WaitEnd how)>;
  void SetWaitEndListener(WaitEndListener listener) { wait_end_listener_ = std::move(listener); }
  // False, changing nothing, while running or without browser or manager.
  // Otherwise plays the first action (and any that follow without a wait)
  // and returns true; the replay may have ended already.
  bool StartReplay(capture::IReplayTabBrowser* browser, CScriptManager* manager);
  // The user's stop: ends with kReplayStopped; the action being played
  // keeps its executing status. Nothing while idle.
  void StopReplay();
  bool IsRunning() const { return running_; }

  CAction* GetCurrentAction() const { return current_action_; }
  // 0 while no wait timer is set.
  uintptr_t GetTimerId() const { return timer_id_; }

  void OnBeforeNewTab(bool opened_by_request, const std::string& address, bool* veto) override;
  void OnBeforeNavigate(int tab, const std::string& address, bool* cancel) override;
  void OnDocumentComplete(int tab, const std::string& address, int milliseconds) override;
  void OnBrowserTabRemoved(int tab) override;

  // Ends the wait of the pending "PageLoad" action when the document is the
  // one its locator names (tab and frame path, compared exactly); a pending
  // action without a locator never matches. Any other document is
  // remembered for the "PageLoad" actions still to come.
  void OnReplayDocumentLoaded(int tab, const FramePath& frame_path) override;

 protected:
  void OnTimer(unsigned id) override;

 private:
  // What a played action leaves the replay in.
  enum class Outcome { kWaiting, kEnded, kNextAction };

  void PlayNextAction();
  Outcome PlayAction();
  Outcome PlayQueuedAction();
  Outcome WaitFor(int milliseconds);
  void KillWaitTimer();
  void TellWaitEnd(WaitEnd how) const;
  void ReleaseTabBrowser();
  void EndReplay(int code);
  void RememberDocument(int tab, const FramePath& frame_path);
  // Takes the remembered document the action waits for; false when none.
  bool TakeRememberedDocument(const CAction& action);

  struct CompletedDocument {
    int tab;
    FramePath frame_path;
  };
  // At most this many documents are remembered, the latest.
  static constexpr size_t kMaxRememberedDocuments = 256;

  IBrowserCallback* previous_listener_ = nullptr;
  IPlayerCallback* callback_ = nullptr;
  WaitEndListener wait_end_listener_;
  capture::IReplayTabBrowser* browser_ = nullptr;
  CScriptManager* manager_ = nullptr;
  ScriptStep* current_step_ = nullptr;
  CAction* current_action_ = nullptr;
  bool running_ = false;
  uintptr_t timer_id_ = 0;
  std::vector<std::shared_ptr<CAction>> key_queue_;
  std::vector<CompletedDocument> completed_documents_;
  // Expires with the Player: a dispatch reaches the owner through the
  // browser callbacks, and the owner may stop and delete the Player there.
  std::shared_ptr<bool> life_ = std::make_shared<bool>(true);
};

}  // namespace script_manager
