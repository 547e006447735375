#pragma once
// Alertable: a window that exists only to receive its timers. A derived
// class creates the window, sets and kills timers on it and hears each tick
// through OnTimer, on the window thread.
//
// WindowTimers serves SetTimer and KillTimer; by default the GLib main loop
// of the window thread does (platform/window_messages.h: a timer ticks
// every interval until killed, the same id replaces). A test passes a
// virtual clock instead, which delivers WM_TIMER to the window itself. The
// timers object is borrowed and must outlive the window.
//
// The window goes with DestroyTimerWindow or with the object; a timer of a
// window that is gone never ticks. OnTimer may delete the object.

#include <cstdint>
#include <string_view>

#include "platform/window_messages.h"

namespace script_manager {

class WindowTimers {
 public:
  virtual ~WindowTimers() = default;
  virtual bool SetTimer(platform::WindowHandle window, uintptr_t id, uint32_t interval_ms) = 0;
  virtual bool KillTimer(platform::WindowHandle window, uintptr_t id) = 0;
};

// The timers of the window thread's GLib main loop.
WindowTimers& MainLoopWindowTimers();

class Alertable : public platform::MessageTarget {
 public:
  static constexpr std::string_view kClassName = "Alertable";

  explicit Alertable(WindowTimers* timers = nullptr);
  ~Alertable() override;
  Alertable(const Alertable&) = delete;
  Alertable& operator=(const Alertable&) = delete;

  // A message-only window of the class "Alertable"; an existing one is
  // destroyed first.
  void CreateTimerWindow();
  void DestroyTimerWindow();
  platform::WindowHandle GetHWND() const { return window_; }

  // WM_TIMER calls OnTimer with the low 16 bits of wParam; every other
  // message is left alone (0). Nothing is touched after OnTimer returns.
  intptr_t OnWindowMessage(uint32_t message, uintptr_t wparam, intptr_t lparam) override;

 protected:
  // False without a window.
  bool SetWindowTimer(uintptr_t id, uint32_t interval_ms);
  bool KillWindowTimer(uintptr_t id);
  virtual void OnTimer(unsigned id) = 0;

 private:
  WindowTimers* timers_;
  platform::WindowHandle window_ = 0;
};

}  // namespace script_manager
