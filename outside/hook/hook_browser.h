#pragma once
// The interception library's stand-in over the browser layer: the nine
// functions of outside/hook/http_hook.h, capturing the traffic of every tab
// of one browser::Browser.
//
// Elements are built from the browser's network events (see
// network_elements.h) and handed to the sink on the browser's network
// delivery thread, only while IsHooking() holds and only for the current
// capture period: after HttpHook_Release and HttpHook_Init, nothing of the
// earlier period reaches the sink, not even a request still loading. The
// functions of http_hook.h that wait for a delivery in progress (attach,
// detach, SetHttpHook, HttpHook_Init, HttpHook_Release) must not be called
// while holding a lock that the sink takes: this library's lock comes first
// in the program's lock order, then the data hub's.
//
// Record fields that belong to the library: state (network_elements.h's
// ElementState), library_value_44 (Chromium's own time of the request, ms),
// the other pass-through values 0.

namespace browser {
class Browser;
}

namespace hook_browser {

// The browser whose tabs are captured; borrowed, must outlive the capture
// (call with nullptr, after HttpDetoursDetach, before it dies). Set it
// before HttpDetoursAttach, which fails without one.
void UseBrowser(browser::Browser* browser);

}  // namespace hook_browser
