#pragma once
// The start-up every side tool's main() runs: the settings below the
// current directory, GTK, the interface language on the window thread,
// GTK message boxes, the window directory (so the main program can find the
// dialog), then the tool's dialog until it closes.

#include <functional>

#include "tools/common/gtk_message_box.h"

namespace tools {

// `run_dialog` builds the tool's main dialog, runs it until it closes and
// destroys it; it may point the message boxes at its window. Returns the
// process's exit status (1 when there is no display).
int RunToolMain(int argc, char** argv, const std::function<void(GtkMessageBoxService& boxes)>& run_dialog);

}  // namespace tools
