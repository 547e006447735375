/*
 * Gives a derived class a message window whose timer ticks arrive as OnTimer calls. Timers are set
 * through the WindowTimers object chosen at construction, and ticks come back through
 * OnWindowMessage.
 */
#include "script/alertable.h"

namespace script_manager {

namespace {

class MainLoopTimers : public WindowTimers {
 public:
  bool SetTimer(platform::WindowHandle window, uintptr_t id, uint32_t interval_ms) override {
    return platform::SetTimer(window, id, interval_ms);
  }
  bool KillTimer(platform::WindowHandle window, uintptr_t id) override {
    return platform::KillTimer(window, id);
  }
};

}  // namespace

WindowTimers& MainLoopWindowTimers() {
  static MainLoopTimers timers;
  return timers;
}

Alertable::Alertable(WindowTimers* timers) : timers_(timers != nullptr ? timers : &MainLoopWindowTimers()) {}

// A window left behind would name a dead target to the message hub.
Alertable::~Alertable() { DestroyTimerWindow(); }

// Destroying first keeps an earlier registration from being lost when window_ is overwritten.
void Alertable::CreateTimerWindow() {
  DestroyTimerWindow();
  window_ = platform::RegisterWindow(this, kClassName);
}

void Alertable::DestroyTimerWindow() {
  if (window_ == 0) return;
  platform::UnregisterWindow(window_);
  // Zero marks the absence of a window; it makes a second destroy harmless and the timer calls
  // return false.
  window_ = 0;
}

intptr_t Alertable::OnWindowMessage(uint32_t message, uintptr_t wparam, intptr_t /*lparam*/) {
  // Must stay the last use of the object, since OnTimer may delete it.
  if (message == platform::WM_TIMER) OnTimer(static_cast<unsigned>(wparam & 0xFFFF));
  return 0;
}

bool Alertable::SetWindowTimer(uintptr_t id, uint32_t interval_ms) {
  return window_ != 0 && timers_->SetTimer(window_, id, interval_ms);
}

bool Alertable::KillWindowTimer(uintptr_t id) { return window_ != 0 && timers_->KillTimer(window_, id); }

}  // namespace script_manager
