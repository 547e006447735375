#pragma once
// The start-up and shut-down of Ferrolux (its WinMain): one copy per user
// (a second start brings the first copy's window to the front and ends
// with 0), crash dumps in "./dump", Chromium started through the browser
// layer with the interception attached to it before the first tab, the
// main window made from the skin, the message loop, and after it the
// teardown: the browser is closed only after the interception has been
// detached (when the window closed), then the crash handler goes. A
// request to end from outside (SIGTERM, SIGINT, SIGHUP) closes the window
// as its close button does, without the unsaved-data question, and the
// teardown runs as after any close.
//
// Main thread (the window thread) only.

#include <memory>
#include <string_view>

#include "app/main_window_parts.h"

namespace platform {
class NamedMutex;
}

namespace app {

inline constexpr std::string_view kSingleInstanceName = "Ferrolux";
inline constexpr std::string_view kMainWindowTitle = "Ferrolux";

// Creates and keeps the mutex; true when another copy already owned it
// (its window, when one is found, has been restored and brought to the
// front). A mutex that cannot be made lets this copy run.
bool EnsureSingleInstance(std::unique_ptr<platform::NamedMutex>* mutex);

// Makes "./dump" when missing and installs the crash handler on it; a
// folder that cannot be made leaves dumps unwritten, silently.
void SetUpCrashDumps();

// The parts of the main window built so far.
MainWindowParts MakeMainWindowParts();

// The program; the process's exit code (0, also for a second copy; 1 when
// the display, the skin or the browser cannot be had).
int RunFerrolux(int argc, char** argv);

}  // namespace app
