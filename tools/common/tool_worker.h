#pragma once
// The side tools' threads: the window thread runs the GLib main loop and
// owns every widget; a worker thread per batch does the work and reports by
// posting closures to the window thread, in the order it posts them.

#include <functional>
#include <memory>
#include <thread>

namespace tools {

// Queues `work` to run on the window thread (the thread that runs the
// default GLib main context), after everything posted before it. Callable
// from any thread; the closure must check itself whether what it touches
// still exists.
void PostToWindowThread(std::function<void()> work);

// PostToWindowThread for closures that touch an object of the window
// thread: `work` runs only if `owner` (a token the object holds) still
// exists by then.
void PostToWindowThreadWhile(std::weak_ptr<void> owner, std::function<void()> work);

// Starts a worker thread that applies the tool's interface language first
// and then runs `body`. The dialogs detach it (a tool never waits for its
// workers: closing ends the process with them); tests join it.
std::thread StartToolWorker(std::function<void()> body);

}  // namespace tools
