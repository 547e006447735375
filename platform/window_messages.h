#pragma once
// Window messages between the windows of one process, in the manner of
// PostMessage and SendMessage: a window registers a MessageTarget and gets a
// handle; messages to it are delivered on the thread that registered it,
// which runs the GLib main loop (the window thread).
//
// - PostMessage works from any thread; messages are delivered in the order
//   they were posted; a message for a window that is gone by then is dropped.
// - SendMessage on the window thread calls the target at once. From another
//   thread it waits for the window thread to handle the message and returns
//   the result; a send to a window that is gone, or that goes before the
//   message is handled, fails at once (nullopt).
// - SendMessageCallback hands a message over as a send does but does not
//   wait: the result goes to a function once the handler has returned.
// - Handles are unique in the user's session (see window_directory.h for
//   other processes), so a handle can travel on a command line.
//
// Threads: RegisterWindow, UnregisterWindow and SetWindowTitle are called on
// the window thread; a target is only ever called on that thread, so it may
// unregister itself inside its own handler.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

using WindowHandle = uint32_t;  // 0 is no window

inline constexpr uint32_t WM_COPYDATA = 0x004A;
inline constexpr uint32_t WM_TIMER = 0x0113;

// What a WM_COPYDATA message points to with its lParam; the bytes live
// until the handler returns.
struct CopyDataStruct {
  uintptr_t dwData = 0;
  uint32_t cbData = 0;
  const void* lpData = nullptr;
};

class MessageTarget {
 public:
  virtual ~MessageTarget() = default;
  virtual intptr_t OnWindowMessage(uint32_t message, uintptr_t wparam, intptr_t lparam) = 0;
  // Shows a top-level window restored from minimised and brings it to the front.
  virtual void RestoreAndBringToFront() {}
};

struct WindowInfo {
  WindowHandle handle = 0;
  std::string class_name;
  std::string title;
};

// Registers target for the calling thread. Top-level windows with a class
// name or title can be found by other processes (window_directory.h).
WindowHandle RegisterWindow(MessageTarget* target, std::string_view class_name = {},
                            std::string_view title = {}, bool top_level = false);
void UnregisterWindow(WindowHandle window);
void SetWindowTitle(WindowHandle window, std::string_view title);
bool IsWindow(WindowHandle window);

// The first top-level window of this process whose class and title match;
// an empty class or title matches any.
WindowHandle FindLocalWindow(std::string_view class_name, std::string_view title);
std::vector<WindowInfo> LocalTopLevelWindows();

bool PostMessage(WindowHandle window, uint32_t message, uintptr_t wparam = 0, intptr_t lparam = 0);
std::optional<intptr_t> SendMessage(WindowHandle window, uint32_t message, uintptr_t wparam = 0,
                                    intptr_t lparam = 0);
// Queues a message as a send from another thread does and returns at once.
// done receives the handler's result on the window thread once the handler
// has returned, or nullopt on the thread that unregisters the window when
// the window goes first. False, and done is never called, when there is no
// such window. Any thread; the message is queued even from the window thread.
using SendResultFunction = std::function<void(std::optional<intptr_t>)>;
bool SendMessageCallback(WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam,
                         SendResultFunction done);
// Calls RestoreAndBringToFront on the window thread; false when gone.
bool RestoreAndBringToFront(WindowHandle window);

// Window timers: every interval_ms the window receives WM_TIMER with the
// timer id as wParam, on the window thread, until KillTimer or until the
// window goes. Setting an id that is already running replaces it. Call on
// the window thread. SetTimer fails for a window that does not exist.
bool SetTimer(WindowHandle window, uintptr_t timer_id, uint32_t interval_ms);
bool KillTimer(WindowHandle window, uintptr_t timer_id);

// A new handle, unique among all processes of this user's session.
WindowHandle AllocateWindowHandle();

}  // namespace platform
