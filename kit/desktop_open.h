#pragma once
// Opening a folder or an address with the program the desktop has chosen
// for it (the file manager, the web browser), as the shell's "open" verb
// does: GIO's default handler for the address, never a shell command.
//
// Any thread; the handler is started and not waited for.

#include <string_view>

namespace DuiLib {

// An address with a scheme ("https://…", "file:///…") is handed over as it
// is; anything else is read as a local path and made absolute. False when
// the text is empty or no handler could be started.
bool OpenWithDesktopHandler(std::string_view address_or_path);

}  // namespace DuiLib
