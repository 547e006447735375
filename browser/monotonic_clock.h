#pragma once
// The browser's clock. Chromium stamps its events (a request's issue, its
// ResourceTiming, a page's load event) in seconds of the system's monotonic
// clock: CLOCK_MONOTONIC on Linux, the clock that std::chrono::steady_clock
// and g_get_monotonic_time read too (browser_test checks the stamps against
// it). Times taken here and times the browser stamped can so share one time
// line. Any thread.

namespace browser {

// Now, in seconds of the browser's clock.
double MonotonicSeconds();

}  // namespace browser
