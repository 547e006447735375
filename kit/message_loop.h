#pragma once
// The program's message loop: runs the GLib main loop of the window thread
// until PostQuitMessage asks it to end, in the manner of GetMessage and
// WM_QUIT. A quit asked for before the loop runs ends the next loop at
// once; a modal loop running inside (a dialog, a menu) is ended first by
// its own window, the outermost loop then ends.
//
// Window thread only.

namespace DuiLib {

// Runs until PostQuitMessage; returns its exit code.
int RunMessageLoop();
// Ends the running (or next) RunMessageLoop with this code once the
// current handling has returned.
void PostQuitMessage(int exit_code);

}  // namespace DuiLib
