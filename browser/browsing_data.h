#pragma once
// What the browser keeps for every page it shows: its HTTP cache, its
// cookies and the cookies of the browsing session. Each operation acts on
// the whole browser, needs no tab open and no main loop running, may be
// called from any thread, and ends within its time-out: with an empty
// Reply::error when it did its work, otherwise with the reason (the browser
// is gone, silent or refused).

#include <chrono>

#include "browser/browser.h"

namespace browser {

// The HTTP cache, on disk and in the pages' memory: the next load of any
// address reaches its server.
Reply ClearHttpCache(Browser& browser, std::chrono::milliseconds timeout = Tab::kDefaultTimeout);

// Every cookie, of the session and persistent.
Reply ClearAllCookies(Browser& browser, std::chrono::milliseconds timeout = Tab::kDefaultTimeout);

// Ends the browsing session as closing the browser would: cookies without
// an expiry go, persistent ones stay. result["removed"] is how many went.
// (The browser's cache of HTTP logins cannot be reached over the protocol;
// it stays until the browser ends.)
Reply EndBrowserSession(Browser& browser, std::chrono::milliseconds timeout = Tab::kDefaultTimeout);

}  // namespace browser
