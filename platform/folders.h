#pragma once
// The folders the programs use, all from one place and all driven by the
// environment (HOME and the XDG variables), so that a test can point them at
// a temporary folder. Nothing here creates a folder except PrivateTempFolder
// and RuntimeFolder, which must exist to be of any use.

#include <filesystem>

namespace platform {

// The user's home: $HOME, else the password database's entry.
std::filesystem::path HomeFolder();

// Settings of the user and the machine-wide application data: both are
// $XDG_CONFIG_HOME, default ~/.config.
std::filesystem::path SettingsFolder();
std::filesystem::path CommonAppDataFolder();

// State the user does not edit (logs): $XDG_STATE_HOME, default
// ~/.local/state.
std::filesystem::path StateFolder();

// The documents folder: $XDG_DOCUMENTS_DIR, else the entry of
// "user-dirs.dirs" in the settings folder, else ~/Documents.
std::filesystem::path DocumentsFolder();

// A private folder (mode 0700) made with mkdtemp under $TMPDIR or /tmp the
// first time it is asked for, the same for the rest of the process. Empty
// when it cannot be made.
std::filesystem::path PrivateTempFolder();

// A per-user folder for sockets and locks: $XDG_RUNTIME_DIR, else a 0700
// folder of our own in the temporary folder ($TMPDIR or /tmp). When another
// user holds that folder's name, a fresh folder is made and remembered in
// the state folder. Empty (and traced) when none can be had safely.
std::filesystem::path RuntimeFolder();

// The running executable, through /proc/self/exe; empty when that cannot
// be read.
std::filesystem::path ProgramFile();

// The folder of the running executable, through /proc/self/exe.
std::filesystem::path ProgramFolder();

}  // namespace platform
