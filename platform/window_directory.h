#pragma once
// The per-user window directory: lets the programs of one user find each
// other's top-level windows and send them the few messages they exchange
// (an update question, a script path as WM_COPYDATA, "come to the front").
//
// Each process that owns top-level windows listens on a Unix socket in the
// runtime folder ("windows/<pid>.sock"). A peer is served only when it runs
// as the same user (SO_PEERCRED, on both ends), and only the messages this
// process has allowed are accepted from other processes. Requests are read
// side by side by the listener thread, which answers lookups itself and
// hands messages to the window thread; a sent message's peer is answered
// when the window thread's handler has returned, and meanwhile the listener
// goes on answering others. A peer that is slow to send its request holds
// up nobody.
//
// The functions below work on local and remote handles alike.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "platform/window_messages.h"

namespace platform {

// Starts (once) or stops this process's listener. Stop also removes the socket.
bool StartWindowDirectory();
void StopWindowDirectory();

// Messages that other processes may post or send to this process's windows.
void AllowMessageFromOtherProcesses(uint32_t message);

// The first top-level window with this class and title (empty matches any):
// this process's own first, then those of the user's other processes.
WindowHandle FindWindow(std::string_view class_name, std::string_view title);
bool IsAnyWindow(WindowHandle window);
bool BringWindowToFront(WindowHandle window);
bool PostMessageToWindow(WindowHandle window, uint32_t message, uintptr_t wparam = 0, intptr_t lparam = 0);
std::optional<intptr_t> SendMessageToWindow(WindowHandle window, uint32_t message, uintptr_t wparam = 0,
                                            intptr_t lparam = 0);
// Sends WM_COPYDATA with wParam = from and the bytes behind a CopyDataStruct.
std::optional<intptr_t> SendCopyData(WindowHandle window, WindowHandle from, uintptr_t data_kind,
                                     std::string_view bytes);

// Decides whether a peer with this user id is served (both as client and as
// server). Tests replace it; the default accepts the own user only.
void SetPeerCheckForTesting(std::function<bool(uid_t)> check);
// How long a peer may take to send its whole request (2 s). Tests lengthen
// it to hold slow connections open.
void SetRequestDeadlineForTesting(std::chrono::milliseconds deadline);

}  // namespace platform
