#pragma once
// A scripted stand-in for the interception library, for tests: it keeps the
// sink and the hooking state, logs every call the program makes, and lets a
// test deliver element records as the library would, from any thread. Like
// the library, it holds its lock while it delivers, and the calls that
// change what a delivery sees (attach, detach, SetHttpHook, HttpHook_Init,
// HttpHook_Release) wait for a delivery in progress.

#include <string>
#include <vector>

#include "outside/hook/http_hook.h"

namespace hook_script {

// Back to the state of a fresh process: no sink, not hooking, empty log.
void Reset();

// The calls made so far, in order, one text each, such as "HttpHook_Init",
// "SetModHttpHeader(X-Test: 1,2)" or "SetExtendMethod(2,0,1)".
std::vector<std::string> CallLog();

// Hands element to the installed sink through slot 1 or 2, as the library
// would, whether or not a capture period is open (the sink checks
// IsHooking). Returns the sink's result; -2 when no sink is installed or the
// library is detached.
int Deliver(const _HttpHookElementA& element, int slot = 1);

// The header text and mode last set (empty and 0 after a cancel).
std::string ModHeader();
int ModHeaderMode();

}  // namespace hook_script
