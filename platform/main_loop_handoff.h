#pragma once
// GLib hands a source or closure from a posting thread to the main loop
// under locks of its own that ThreadSanitizer cannot see. A thread that
// posts holds the hand-off while it adds the source (GLib makes the source
// itself then); the main loop passes it before touching the data and before
// freeing it. The lock makes the hand-off visible; it is never held longer
// than one post or one pass. Any thread.

#include <mutex>

namespace platform {

[[nodiscard]] std::unique_lock<std::mutex> HoldMainLoopHandoff();
void PassMainLoopHandoff();

}  // namespace platform
