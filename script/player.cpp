#include "script/player.h"

#include <algorithm>
#include <string>

#include "script/script_vocabulary.h"

namespace script_manager {

namespace {

// A negative wait read from a file would become a timer of weeks.
uint32_t TimerInterval(int milliseconds) { return static_cast<uint32_t>(std::max(milliseconds, 0)); }

// Whether the completed document is the one the "PageLoad" action names:
// its tab, and its frame path compared exactly.
bool IsAwaitedDocument(const CAction& action, int tab, const capture::IReplayPlayer::FramePath& frame_path) {
  const ActionLocator* locator = action.GetActionLocator();
  if (locator == nullptr || locator->window() != tab) return false;
  const std::optional<std::string> path = frame_path();
  return path && *path == locator->GetLocatorFrame();
}

}  // namespace

Player::Player(WindowTimers* timers) : Alertable(timers) {}

Player::~Player() {
  if (running_) ReleaseTabBrowser();
}

bool Player::StartReplay(capture::IReplayTabBrowser* browser, CScriptManager* manager) {
  if (running_ || browser == nullptr || manager == nullptr) return false;
  browser_ = browser;
  manager_ = manager;
  running_ = true;
  browser_->SetReplayPlayer(this);
  previous_listener_ = browser_->SetBrowserListener(this);
  CreateTimerWindow();
  manager_->ResetReplayCursor();
  completed_documents_.clear();
  PlayNextAction();
  return true;  // the replay may have ended, and this Player be gone
}

void Player::StopReplay() {
  if (running_) EndReplay(kReplayStopped);
}

void Player::PlayNextAction() {
  for (;;) {
    if (manager_->NextReplayAction(&current_step_, &current_action_) == kReplayEnd ||
        current_action_ == nullptr) {
      EndReplay(kReplayPlayedToEnd);
      return;
    }
    manager_->MarkReplayActionExecuting();
    if (PlayAction() != Outcome::kNextAction) return;
  }
}

Player::Outcome Player::PlayAction() {
  const std::string type = current_action_->GetActionType();
  // Only documents that complete from now on count for the waits that
  // follow: a click or a navigation makes way for a new document, and one
  // that completed before it would end the wait before the new one loads.
  if (type != ScriptVocabulary::kPageLoad) completed_documents_.clear();
  if (type == ScriptVocabulary::kKeyEvent) {
    current_action_->SplitKeyEventAction(&key_queue_);
    return PlayQueuedAction();
  }
  std::weak_ptr<bool> alive = life_;
  const bool ok = browser_->DispatchReplayAction(current_action_);
  if (alive.expired() || !running_) return Outcome::kEnded;
  // A "PageLoad" action never fails: it waits for its document or its
  // timeout, whichever comes first; a document that has already completed
  // ends it at once.
  if (type == ScriptVocabulary::kPageLoad) {
    if (!TakeRememberedDocument(*current_action_)) return WaitFor(current_action_->GetActionTimeout());
    TellWaitEnd(WaitEnd::kDocumentLoaded);
    browser_->SetPendingPageLoadAction(nullptr);
    manager_->SetReplayActionResult(true);
    return Outcome::kNextAction;
  }
  if (!ok) {
    manager_->SetReplayActionResult(false);
    EndReplay(kReplayFailed);
    return Outcome::kEnded;
  }
  if (current_action_->GetActionWaitTime() <= 0) {
    manager_->SetReplayActionResult(true);
    return Outcome::kNextAction;
  }
  return WaitFor(current_action_->GetActionWaitTime());
}

Player::Outcome Player::PlayQueuedAction() {
  if (key_queue_.empty()) {
    // The key event's last wait, or the wait of the action itself, is over.
    manager_->SetReplayActionResult(true);
    return Outcome::kNextAction;
  }
  std::shared_ptr<CAction> key = key_queue_.front();
  completed_documents_.clear();  // a key may submit a form, as a click may
  std::weak_ptr<bool> alive = life_;
  const bool ok = browser_->DispatchReplayAction(key.get());
  if (alive.expired() || !running_) return Outcome::kEnded;
  if (!ok) {
    manager_->SetReplayActionResult(false);
    EndReplay(kReplayFailed);
    return Outcome::kEnded;
  }
  WaitFor(key->GetActionWaitTime());
  key_queue_.erase(key_queue_.begin());
  return Outcome::kWaiting;
}

Player::Outcome Player::WaitFor(int milliseconds) {
  timer_id_ = SetWindowTimer(kWaitTimerId, TimerInterval(milliseconds)) ? kWaitTimerId : 0;
  return Outcome::kWaiting;
}

void Player::KillWaitTimer() {
  if (timer_id_ != 0) KillWindowTimer(timer_id_);
  timer_id_ = 0;
}

void Player::TellWaitEnd(WaitEnd how) const {
  if (wait_end_listener_ && current_action_ != nullptr) wait_end_listener_(*current_action_, how);
}

void Player::OnTimer(unsigned /*id*/) {
  if (!running_) return;
  KillWaitTimer();
  TellWaitEnd(WaitEnd::kTimeElapsed);
  if (PlayQueuedAction() == Outcome::kNextAction) PlayNextAction();
}

void Player::OnReplayDocumentLoaded(int tab, const FramePath& frame_path) {
  if (!running_) return;
  CAction* pending = browser_->GetPendingPageLoadAction();
  if (pending == nullptr || !IsAwaitedDocument(*pending, tab, frame_path)) {
    RememberDocument(tab, frame_path);
    return;
  }
  // Cleared before playing on: the actions that follow at once may
  // dispatch the next "PageLoad" action, which must stay pending.
  browser_->SetPendingPageLoadAction(nullptr);
  if (pending != current_action_) {
    // Its wait is over already; the document may still end a later one.
    RememberDocument(tab, frame_path);
    return;
  }
  KillWaitTimer();
  TellWaitEnd(WaitEnd::kDocumentLoaded);
  manager_->SetReplayActionResult(true);
  PlayNextAction();
}

void Player::RememberDocument(int tab, const FramePath& frame_path) {
  if (completed_documents_.size() >= kMaxRememberedDocuments)
    completed_documents_.erase(completed_documents_.begin());
  completed_documents_.push_back({tab, frame_path});
}

bool Player::TakeRememberedDocument(const CAction& action) {
  for (auto document = completed_documents_.begin(); document != completed_documents_.end(); ++document) {
    if (IsAwaitedDocument(action, document->tab, document->frame_path)) {
      completed_documents_.erase(document);
      return true;
    }
  }
  return false;
}

void Player::ReleaseTabBrowser() {
  browser_->SetReplayPlayer(nullptr);
  browser_->SetPendingPageLoadAction(nullptr);
  browser_->SetBrowserListener(previous_listener_);
  previous_listener_ = nullptr;
  browser_ = nullptr;
}

void Player::EndReplay(int code) {
  ReleaseTabBrowser();
  DestroyTimerWindow();
  manager_ = nullptr;
  running_ = false;
  timer_id_ = 0;
  key_queue_.clear();
  completed_documents_.clear();
  IPlayerCallback* callback = callback_;
  // Last: the owner may delete this Player inside the call.
  if (callback != nullptr) callback->OnReplayEnded(code);
}

void Player::OnBeforeNewTab(bool opened_by_request, const std::string& address, bool* veto) {
  if (previous_listener_ != nullptr) previous_listener_->OnBeforeNewTab(opened_by_request, address, veto);
}

void Player::OnBeforeNavigate(int tab, const std::string& address, bool* cancel) {
  if (previous_listener_ != nullptr) previous_listener_->OnBeforeNavigate(tab, address, cancel);
  // The tab's documents make way for the new one.
  if (!*cancel) std::erase_if(completed_documents_, [tab](const CompletedDocument& done) { return done.tab == tab; });
}

void Player::OnDocumentComplete(int tab, const std::string& address, int milliseconds) {
  if (previous_listener_ != nullptr) previous_listener_->OnDocumentComplete(tab, address, milliseconds);
}

void Player::OnBrowserTabRemoved(int tab) {
  if (previous_listener_ != nullptr) previous_listener_->OnBrowserTabRemoved(tab);
  // The tabs behind it move down one place: no remembered tab index holds.
  completed_documents_.clear();
}

}  // namespace script_manager
