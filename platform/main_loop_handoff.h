#pragma once
// GLib hands a source or closure from a posting thread to the main loop
// under locks of its own that ThreadSanitizer cannot see. A thread that
// posts data calls this after making the data and before posting it; the
// main loop calls it before touching the data and before freeing it. The
// lock passed through makes the hand-off visible; it is never held longer
// than the pass. Any thread.

namespace platform {

void PassMainLoopHandoff();

}  // namespace platform
