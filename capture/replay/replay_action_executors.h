#pragma once
// The replay's hands on the page: DispatchReplayAction plays one script
// action in the tabs of a TabBrowser. A "Navigate" opens a new tab, a
// "PageLoad" becomes the tab browser's pending action, and five executors
// work on the page: click an element, set the value of an input or select
// element, set an element's inner HTML, click the mouse at an element, type
// keys. The element comes from a fresh DOM snapshot of the locator's tab and
// is framed in red before it is acted on.
//
// Page data (values, event names, points) reaches the page only as
// arguments of fixed functions. Clicks, events and keys are sent without
// waiting for the page to handle them, as posted window messages would be:
// a page handler may open a dialog that only the main loop can answer. The
// executors keep no state. Window thread only.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace browser {
class Tab;
}
namespace script_manager {
class ActionLocator;
class CAction;
}  // namespace script_manager

namespace capture {

class TabBrowser;

// A located element: its page, the frame whose document holds it, its node,
// and, when asked for, the top left corner of its border box in the tab's
// viewport (CSS pixels, frames' offsets included).
struct ActionElement {
  browser::Tab* page = nullptr;  // borrowed from the tab browser
  std::string frame_id;
  int backend_node_id = 0;
  double left = 0;
  double top = 0;
};

// Plays one action; true when the replay may go on. A "PageLoad" only
// becomes pending (false: its result is not looked at); a "Navigate" counts
// as played even when its tab was refused.
bool DispatchReplayAction(script_manager::CAction* action, TabBrowser& tabs);

// The element the locator names in its tab; none without a locator, a page,
// a DOM or the element, or, when the position is asked for, without a box.
std::optional<ActionElement> FindActionElement(TabBrowser& tabs, const script_manager::ActionLocator* locator,
                                               bool with_position);

bool ClickElement(const script_manager::CAction& action, TabBrowser& tabs);
bool SetElementValue(TabBrowser& tabs, const script_manager::CAction& action);
bool SetElementInnerHtml(TabBrowser& tabs, const script_manager::CAction& action);
// "onmousedown" and "onmouseup" click at the element plus the action's
// offset, or at the action's browser point when there is no element; an
// element that is there but not rendered (no box) fails the action.
bool FireElementMouseEvent(TabBrowser& tabs, const script_manager::CAction& action);
bool SendElementKeys(const script_manager::CAction& action, TabBrowser& tabs);

// A complete left click (press and release) at a point of the top-level
// document, scrolled into view first, for "onmousedown" and "onmouseup";
// 1 when it was sent, 0 for any other event name.
int PostMouseClick(browser::Tab& page, int x, int y, std::string_view event_name);

// Types recorded key codes into the page: a key recorded with Shift, or any
// character key while Shift is held or Caps Lock is on, arrives as its
// character; any other key as a press and a release, a scan code of no
// known key as a press and a release of key 0 ("Unidentified").
bool PostKeyCodes(browser::Tab& page, const std::vector<int>& key_codes);

// The frame path ("T(FRAME[0])" for the top-level document) of a completed
// document of a tab, from a fresh snapshot of the tab; none when it cannot
// be told.
std::optional<std::string> FramePathOfDocument(browser::Tab& page, int tab, const std::string& frame_id);

// Gives the tab browser this dispatcher and frame paths.
void InstallReplayExecutors(TabBrowser& tabs);

}  // namespace capture
