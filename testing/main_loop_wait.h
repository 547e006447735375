#pragma once
// Waiting on the GLib main loop of the calling thread for a condition.

#include <chrono>
#include <functional>

namespace testing_support {

// Runs the default GLib main context until done() holds or the time-out
// passes; true when done() held. done() is asked after every event and at
// least every 10 ms besides: what it reads may change with no event on this
// loop (another thread's flag, a value in a page, a pixel the X server
// shows, a file another process writes), and the loop must not sleep
// through that until the time-out.
bool RunMainLoopUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);

}  // namespace testing_support
