#include "capture/replay/replay_action_executors.h"

#include <algorithm>
#include <cctype>

#include "browser/json_fields.h"
#include "browser/tab.h"
#include "capture/browser_environment.h"
#include "capture/devtools_key_event.h"
#include "capture/key_codes.h"
#include "capture/keyboard_state.h"
#include "capture/tab_browser.h"
#include "script/action.h"
#include "script/dom_snapshot.h"
#include "script/script_vocabulary.h"

namespace capture {
namespace {

using script_manager::CAction;
using Words = script_manager::ScriptVocabulary;

// Fixed page functions; every outside text travels as an argument.
constexpr char kScrollAndClick[] = "function() { this.scrollIntoView(true); this.click(); }";
constexpr char kSetValue[] = R"(function(value) {
  this.scrollIntoView(true);
  const tag = (this.tagName || '').toUpperCase();
  if (tag !== 'INPUT' && tag !== 'SELECT') return false;
  this.value = value;
  return true;
})";
constexpr char kSetInnerHtml[] = "function(html) { this.scrollIntoView(true); this.innerHTML = html; return true; }";
// An "on..." name becomes its event, a mouse or focus event where the name
// is one, dispatched at the element so that its handlers run.
constexpr char kFireEvent[] = R"(function(name) {
  const type = name.slice(2);
  const mouse = ['click', 'dblclick', 'mousedown', 'mouseup', 'mouseover', 'mouseout', 'mousemove',
                 'mouseenter', 'mouseleave', 'contextmenu'];
  const focus = ['focus', 'blur', 'focusin', 'focusout'];
  let event;
  if (mouse.includes(type)) {
    event = new MouseEvent(type, {bubbles: true, cancelable: true, view: window});
  } else if (focus.includes(type)) {
    event = new FocusEvent(type, {bubbles: type === 'focusin' || type === 'focusout'});
  } else {
    event = new Event(type, {bubbles: true, cancelable: true});
  }
  this.dispatchEvent(event);
})";
constexpr char kRootScroll[] = R"(function() {
  const root = document.scrollingElement || document.documentElement;
  return root ? [root.scrollLeft, root.scrollTop] : [0, 0];
})";

// The frame whose document holds the node: that of the nearest frame
// element above it, else the tab's own.
std::string FrameOfNode(const dom_tree::DomNode* node, const dom_tree::DomSnapshot& snapshot) {
  for (const dom_tree::DomNode* above = node->parent; above != nullptr; above = above->parent) {
    if (above->IsFrameElement()) return above->frame_id;
  }
  return snapshot.top_frame_id();
}

// A snapshot of every frame of the tab's page.
bool TakeSnapshot(browser::Tab& page, int tab, dom_tree::DomSnapshot* snapshot) {
  const browser::Reply document = page.GetDocument();
  if (!document.ok()) return false;
  snapshot->SetWindow(tab);
  snapshot->SetTopFrameId(page.id());
  return snapshot->BuildDomTree(document.result) == dom_tree::DomSnapshot::kBuilt;
}

// The top left corner of the node's border box in the tab's viewport.
bool ElementPosition(browser::Tab& page, int backend_node_id, double* left, double* top) {
  const browser::Reply reply = page.Call("DOM.getBoxModel", {{"backendNodeId", backend_node_id}});
  const nlohmann::json& quad = browser::Field(browser::Field(reply.result, "model"), "border");
  if (!reply.ok() || !quad.is_array() || quad.size() != 8) return false;
  *left = quad[0].get<double>();
  *top = quad[1].get<double>();
  for (size_t i = 0; i < quad.size(); i += 2) {
    *left = std::min(*left, quad[i].get<double>());
    *top = std::min(*top, quad[i + 1].get<double>());
  }
  return true;
}

// The common start of the element executors: the element, framed in red.
std::optional<ActionElement> FindAndOutline(TabBrowser& tabs, const CAction& action, bool with_position) {
  std::optional<ActionElement> element = FindActionElement(tabs, action.GetActionLocator(), with_position);
  if (element) OutlineElement(*element->page, element->frame_id, element->backend_node_id);
  return element;
}

bool CallReturnsTrue(const ActionElement& element, const char* function, const nlohmann::json& arguments) {
  const browser::Reply reply =
      element.page->CallFunction(element.frame_id, function, arguments, element.backend_node_id);
  return reply.ok() && browser::Field(reply.result, "value") == true;
}

// The page a locator names, made the current tab.
browser::Tab* SelectLocatorTab(TabBrowser& tabs, const script_manager::ActionLocator& locator) {
  tabs.SelectTab(locator.window());
  return tabs.GetTabBrowserControl(locator.window());
}

// "on" and a name of letters, as event handler names are.
bool IsEventHandlerName(std::string_view name) {
  return name.size() > 2 && name.substr(0, 2) == "on" &&
         std::all_of(name.begin() + 2, name.end(), [](unsigned char c) { return std::isalpha(c) != 0; });
}

bool SendsMouseClick(std::string_view event_name) { return EventToMouseMessage(event_name) != 0; }

}  // namespace

bool DispatchReplayAction(CAction* action, TabBrowser& tabs) {
  if (action == nullptr) return false;
  const std::string type = action->GetActionType();
  if (type == Words::kNavigate) {
    tabs.AddBrowserTab(action->GetActionUrl(), action->GetActionPostData());
    return true;
  }
  if (type == Words::kPageLoad) {
    tabs.SetPendingPageLoadAction(action);
    return false;
  }
  if (type == Words::kClick) return ClickElement(*action, tabs);
  if (type == Words::kSetValue) return SetElementValue(tabs, *action);
  if (type == Words::kSetInnerHtml) return SetElementInnerHtml(tabs, *action);
  if (type == Words::kMouseEvent) return FireElementMouseEvent(tabs, *action);
  if (type == Words::kKeyEvent) return SendElementKeys(*action, tabs);
  // "Script", "New Action", the "...All" actions and any other word.
  return false;
}

std::optional<ActionElement> FindActionElement(TabBrowser& tabs, const script_manager::ActionLocator* locator,
                                               bool with_position) {
  if (locator == nullptr) return std::nullopt;
  browser::Tab* page = tabs.GetTabBrowserControl(locator->window());
  if (page == nullptr) return std::nullopt;
  dom_tree::DomSnapshot snapshot;
  if (!TakeSnapshot(*page, locator->window(), &snapshot)) return std::nullopt;
  const dom_tree::DomNode* node = dom_tree::FindLocatedElement(*locator, snapshot);
  if (node == nullptr) return std::nullopt;
  ActionElement element{page, FrameOfNode(node, snapshot), node->backend_node_id};
  // An element without a box (not rendered) cannot be clicked at.
  if (with_position && !ElementPosition(*page, node->backend_node_id, &element.left, &element.top)) {
    return std::nullopt;
  }
  return element;
}

bool ClickElement(const CAction& action, TabBrowser& tabs) {
  std::optional<ActionElement> element = FindAndOutline(tabs, action, false);
  // The click goes out without waiting: its handlers may open a dialog.
  return element &&
         element->page->PostFunction(element->frame_id, kScrollAndClick, nlohmann::json::array(),
                                     element->backend_node_id);
}

bool SetElementValue(TabBrowser& tabs, const CAction& action) {
  std::optional<ActionElement> element = FindAndOutline(tabs, action, false);
  return element && CallReturnsTrue(*element, kSetValue, nlohmann::json::array({action.GetExpandedActionValue()}));
}

bool SetElementInnerHtml(TabBrowser& tabs, const CAction& action) {
  std::optional<ActionElement> element = FindAndOutline(tabs, action, false);
  return element && CallReturnsTrue(*element, kSetInnerHtml, nlohmann::json::array({action.GetActionValue()}));
}

bool FireElementMouseEvent(TabBrowser& tabs, const CAction& action) {
  const script_manager::ActionLocator* locator = action.GetActionLocator();
  if (locator == nullptr) return false;
  browser::Tab* page = SelectLocatorTab(tabs, *locator);
  const std::string event_name = action.GetActionEvent();
  std::optional<ActionElement> element = FindActionElement(tabs, locator, false);
  if (!element) {
    int x = 0, y = 0;
    action.GetActionBrowserPoint(&x, &y);
    return page != nullptr && PostMouseClick(*page, x, y, event_name) == 1;
  }
  OutlineElement(*element->page, element->frame_id, element->backend_node_id);
  if (SendsMouseClick(event_name)) {
    // A found element that is not rendered has no place to click at.
    if (!ElementPosition(*element->page, element->backend_node_id, &element->left, &element->top)) return false;
    int x = 0, y = 0;
    action.GetActionPagePoint(&x, &y);
    // The element's place in the viewport, plus the page's scroll, is its
    // place in the top-level document.
    const browser::Reply scroll = element->page->CallFunction("", kRootScroll, nlohmann::json::array());
    const nlohmann::json& offsets = browser::Field(scroll.result, "value");
    double scroll_left = 0, scroll_top = 0;
    if (scroll.ok() && offsets.is_array() && offsets.size() == 2 && offsets[0].is_number() &&
        offsets[1].is_number()) {
      scroll_left = offsets[0].get<double>();
      scroll_top = offsets[1].get<double>();
    }
    return PostMouseClick(*element->page, static_cast<int>(element->left + scroll_left) + x,
                          static_cast<int>(element->top + scroll_top) + y, event_name) == 1;
  }
  // Any other handler name is dispatched as its event at the element.
  return IsEventHandlerName(event_name) &&
         element->page->PostFunction(element->frame_id, kFireEvent, nlohmann::json::array({event_name}),
                                     element->backend_node_id);
}

bool SendElementKeys(const CAction& action, TabBrowser& tabs) {
  const script_manager::ActionLocator* locator = action.GetActionLocator();
  if (locator == nullptr) return false;
  // Keys go to the page's focused element wherever it is, so the located
  // element is not needed.
  browser::Tab* page = SelectLocatorTab(tabs, *locator);
  if (page == nullptr) return false;
  page->Send("Page.bringToFront", nlohmann::json::object());
  return PostKeyCodes(*page, action.GetActionKeyCodes());
}

int PostMouseClick(browser::Tab& page, int x, int y, std::string_view event_name) {
  if (!SendsMouseClick(event_name)) return 0;
  // Document coordinates become viewport ones; the point stays as it was
  // when the document cannot be reached.
  ScrollPointIntoView(page, "", &x, &y);
  for (const char* type : {"mousePressed", "mouseReleased"}) {
    page.Send("Input.dispatchMouseEvent",
              {{"type", type}, {"x", x}, {"y", y}, {"button", "left"}, {"buttons", 1}, {"clickCount", 1}});
  }
  return 1;
}

bool PostKeyCodes(browser::Tab& page, const std::vector<int>& key_codes) {
  const KeyboardState& keyboard = CurrentKeyboardState();
  const bool shifted_state = keyboard.IsKeyDown(keys::VK_SHIFT) || keyboard.IsKeyToggled(keys::VK_CAPITAL);
  for (const int code : key_codes) {
    // A scan code of no known key gives key 0, which is sent all the same.
    const int virtual_key = keys::MapScanCodeToVirtualKey(keys::ScanCodeOf(code));
    const bool shift_typed = keys::IsShiftTyped(code);
    const char character = (shifted_state || shift_typed) ? keys::VkToChar(virtual_key, !shift_typed) : 0;
    if (character != 0) {
      page.Send("Input.dispatchKeyEvent", CharEventParams(character));
    } else {
      page.Send("Input.dispatchKeyEvent", KeyDownEventParams(virtual_key, false));
      page.Send("Input.dispatchKeyEvent", KeyUpEventParams(virtual_key, false));
    }
  }
  return true;
}

std::optional<std::string> FramePathOfDocument(browser::Tab& page, int tab, const std::string& frame_id) {
  dom_tree::DomSnapshot snapshot;
  if (!TakeSnapshot(page, tab, &snapshot)) return std::nullopt;
  std::unique_ptr<script_manager::ActionLocator> locator = snapshot.BuildElementLocator(frame_id);
  if (locator == nullptr) return std::nullopt;
  return locator->GetLocatorFrame();
}

void InstallReplayExecutors(TabBrowser& tabs) {
  tabs.SetReplayDispatcher([&tabs](CAction* action) { return DispatchReplayAction(action, tabs); });
  tabs.SetFramePathSource(FramePathOfDocument);
}

}  // namespace capture
