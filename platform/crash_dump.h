#pragma once
// Crash dumps: a handler for SIGSEGV, SIGBUS, SIGILL, SIGFPE and SIGABRT,
// run on an alternate signal stack so that a stack overflow is caught too,
// writes one text dump per crash into a folder (signal, fault address,
// registers, backtrace, memory map), then lets the process die of the same
// signal as it would have without the handler.
//
// The handler itself uses async-signal-safe calls only; everything it needs
// (the folder's name, the stack, the unwinder) is prepared on installation.
// Signal handlers belong to the whole process, so there is one handler per
// process. The alternate stack serves the thread that installs the handler
// (the main thread); a crash on another thread is still dumped, from that
// thread's own stack.

#include <filesystem>

namespace platform {

// Installs the handler on folder, which must exist; a second installation
// only changes the folder. False when the folder's name is too long or the
// signal handlers cannot be set.
bool InstallCrashDumpHandler(const std::filesystem::path& folder);

// Puts back the handlers that were in force before installation.
void RemoveCrashDumpHandler();

}  // namespace platform
