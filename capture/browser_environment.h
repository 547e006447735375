#pragma once
// The analyser's view of its browser environment and of a page: whether an
// address is well-formed, the version and emulation values of the registry
// store, the running program's file name, mouse messages by event name, and
// two page actions of the replay (outlining an element, scrolling a point
// into view).
//
// Pure functions and registry reads on any thread; the page actions on the
// window thread (they wait for the browser). None of them throws.

#include <optional>
#include <string>
#include <string_view>

namespace browser {
class Tab;
}

namespace capture {

// Window messages that a recorded mouse event becomes.
constexpr int WM_LBUTTONDOWN = 0x0201;
constexpr int WM_LBUTTONUP = 0x0202;

// "onmousedown" 513, "onmouseup" 514, any other name 0.
int EventToMouseMessage(std::string_view event_name);

// True when the whole address has the shape the analyser accepts: a host of
// at least two dot-separated labels, with or without a scheme, a port, a
// path and a query ("about:blank" is not; the main window lets it through
// itself).
bool IsValidUrl(std::string_view address);

// The browser version recorded in the registry store under
// HKEY_LOCAL_MACHINE "Software\Microsoft\Internet Explorer" ("svcVersion",
// else "Version"); empty when neither is there.
std::string GetIeVersion();
// Its leading decimal number; 0 for an empty or non-numeric text.
int GetIeMajorVersion();
// The file name of the running program.
std::string GetModuleFileTitle();

// Records the emulation value (version x 1000) for the program name (empty:
// this program) under HKEY_CURRENT_USER's FEATURE_BROWSER_EMULATION key. A
// version outside 8 to 10 becomes the recorded major version; when that is
// outside too, nothing is written and the result is true. A missing key is
// not made: the result is then false.
bool SetBrowserEmulation(std::string_view name, int version);

// Frames the element (a node of the tab's DOM snapshot) in "1px solid red"
// so that the element a replay works on can be seen; false when the node is
// gone.
bool OutlineElement(browser::Tab& tab, const std::string& frame_id, int backend_node_id);

// Scrolls the frame's document so that the point (document coordinates)
// lies inside its window, 10 pixels in from an edge it was beyond, and turns
// the point into window coordinates. The point is left as it was when the
// document cannot be reached.
bool ScrollPointIntoView(browser::Tab& tab, const std::string& frame_id, int* x, int* y);

}  // namespace capture
