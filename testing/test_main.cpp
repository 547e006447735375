// Test entry point: the whole test process runs inside a private home (see
// TestHome), so code that reads HOME or the XDG folders at start never sees
// the real ones.

#include <glib.h>
#include <gtest/gtest.h>

#include "testing/test_home.h"

// Pango finds fonts on helper threads of its own and hands the results over
// through GLib's locks, which ThreadSanitizer does not see: what it reports
// inside the font libraries is theirs, not ours. Every test program has this
// main, so every one carries the list; nothing of ours belongs on it.
extern "C" const char* __tsan_default_suppressions() {
  return "race:libfontconfig.so\nrace:libpangoft2-1.0.so\n";
}

int main(int argc, char** argv) {
  // GLib makes its default main context, with the descriptor that wakes it,
  // on first use, under a lock ThreadSanitizer does not see. Made here,
  // before any thread of the test starts, every thread's later use of it is
  // ordered after its making.
  g_main_context_default();
  testing::InitGoogleTest(&argc, argv);
  testing_support::TestHome home;
  return RUN_ALL_TESTS();
}
