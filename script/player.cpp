#include "script/player.h"

#include <algorithm>
#include <string>

#include "script/script_vocabulary.h"

namespace script_manager {

namespace {

// A negative wait read from a file would become a timer of weeks.
uint32_t TimerInterval(int milliseconds) { return static_cast<uint32_t>(std::max(milliseconds, 0)); }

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
  if (type == ScriptVocabulary::kKeyEvent) {
    current_action_->SplitKeyEventAction(&key_queue_);
    return PlayQueuedAction();
  }
  std::weak_ptr<bool> alive = life_;
  const bool ok = browser_->DispatchReplayAction(current_action_);
  if (alive.expired() || !running_) return Outcome::kEnded;
  // A "PageLoad" action never fails: it waits for its document or its
  // timeout, whichever comes first.
  if (type == ScriptVocabulary::kPageLoad) return WaitFor(current_action_->GetActionTimeout());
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

void Player::OnTimer(unsigned /*id*/) {
  if (!running_) return;
  KillWaitTimer();
  if (PlayQueuedAction() == Outcome::kNextAction) PlayNextAction();
}

void Player::OnReplayDocumentLoaded(int tab, const std::function<std::optional<std::string>()>& frame_path) {
  if (!running_) return;
  CAction* pending = browser_->GetPendingPageLoadAction();
  if (pending == nullptr) return;
  const ActionLocator* locator = pending->GetActionLocator();
  if (locator == nullptr || locator->window() != tab) return;
  const std::optional<std::string> path = frame_path();
  if (!path || *path != locator->GetLocatorFrame()) return;
  // Cleared before playing on: the actions that follow at once may
  // dispatch the next "PageLoad" action, which must stay pending.
  browser_->SetPendingPageLoadAction(nullptr);
  if (pending != current_action_) return;
  KillWaitTimer();
  manager_->SetReplayActionResult(true);
  PlayNextAction();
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
  IPlayerCallback* callback = callback_;
  // Last: the owner may delete this Player inside the call.
  if (callback != nullptr) callback->OnReplayEnded(code);
}

void Player::OnBeforeNewTab(bool opened_by_request, const std::string& address, bool* veto) {
  if (previous_listener_ != nullptr) previous_listener_->OnBeforeNewTab(opened_by_request, address, veto);
}

void Player::OnBeforeNavigate(int tab, const std::string& address, bool* cancel) {
  if (previous_listener_ != nullptr) previous_listener_->OnBeforeNavigate(tab, address, cancel);
}

void Player::OnDocumentComplete(int tab, const std::string& address, int milliseconds) {
  if (previous_listener_ != nullptr) previous_listener_->OnDocumentComplete(tab, address, milliseconds);
}

void Player::OnBrowserTabRemoved(int tab) {
  if (previous_listener_ != nullptr) previous_listener_->OnBrowserTabRemoved(tab);
}

}  // namespace script_manager
