#pragma once
// The interception library: it captures the HTTP traffic of the process's
// page loads and hands every element to one sink.
//
// Calls from the program come from the window thread. The library calls the
// sink on threads of its own, possibly concurrently with the window thread,
// one record per call; the record is valid only during the call. An element
// that progresses is delivered again under the same id with more filled in.
// After HttpDetoursDetach returns, the sink is never called again: it (and
// SetHttpHook, HttpHook_Init and HttpHook_Release) waits for a call in
// progress. The library's lock thus comes before any lock the sink takes:
// never call these while holding such a lock (the data hub's, say), nor
// from a nested main loop entered while holding one.

#include "outside/hook/http_hook_element.h"

class IHttpElementSink {
 public:
  virtual ~IHttpElementSink() = default;
  // The library calls either slot; both file the record the same way.
  // Result: 0 filed or dropped, -1 no page to file into (may be ignored).
  virtual int OnHttpElement(const _HttpHookElementA* element) = 0;
  virtual int OnHttpElement2(const _HttpHookElementA* element) = 0;
};

// Installs interception for the process; false when it cannot be had.
bool HttpDetoursAttach();
// Uninstalls it; no sink call happens after this returns.
void HttpDetoursDetach();
// The one sink of the process (borrowed; nullptr: none).
void SetHttpHook(IHttpElementSink* sink);
// Opens a capture period; IsHooking is true until HttpHook_Release.
void HttpHook_Init();
// Closes it: elements of the period stop arriving.
void HttpHook_Release();
// True between HttpHook_Init and HttpHook_Release. Any thread.
bool IsHooking();
// Applies a request header text (mode 1 or 2) to the coming page load.
void SetModHttpHeader(const char* header, int mode);
// Drops a header set by SetModHttpHeader.
void CancleModHttpHeader();
// Options of the coming page load; the program passes 2, 0 and its
// "disablecache" setting.
void SetExtendMethod(int method, int option, int disable_cache);
