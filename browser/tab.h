#pragma once
// One page of the browser: a Chromium target attached with a flat session.
// Owned by whoever opened or accepted it; destroying the tab closes the page.
// Destroy tabs on the main loop's thread, before their Browser.
//
// Every operation may be called on any thread and waits at most the given
// time-out for Chromium; a dead or silent browser ends it with an error
// (false, or Reply::error), never a hang. Events go to the TabListener on the
// main loop, network events to the browser's NetworkListener.

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "browser/devtools_connection.h"
#include "browser/tab_listener.h"

namespace browser {

class TabSession;

// An area of the page in CSS pixels from the document's top left corner.
struct PageArea {
  double x = 0, y = 0, width = 0, height = 0;
};

struct MouseInput {
  std::string type;  // "mousePressed", "mouseReleased", "mouseMoved" or "mouseWheel"
  double x = 0, y = 0;  // in the viewport, CSS pixels
  std::string button = "left";  // "none", "left", "middle", "right"
  int click_count = 1;
  double delta_x = 0, delta_y = 0;  // wheel only
  int modifiers = 0;  // Alt 1, Ctrl 2, Meta 4, Shift 8
};

struct KeyInput {
  std::string type;  // "keyDown", "rawKeyDown", "keyUp" or "char"
  int windows_virtual_key_code = 0;
  std::string key;   // DOM key value: "a", "Enter"...
  std::string code;  // DOM code: "KeyA", "Enter"...
  std::string text;  // the character typed, for keyDown and char
  int modifiers = 0;
};

struct ScreencastSettings {
  std::string format = "jpeg";  // or "png"
  int quality = 80;             // JPEG only
  int max_width = 0;            // 0: as large as the viewport
  int max_height = 0;
};

struct NetworkConditions {
  bool offline = false;
  double latency_ms = 0;
  double download_bytes_per_second = -1;  // -1: not limited
  double upload_bytes_per_second = -1;
};

class Tab {
 public:
  static constexpr std::chrono::milliseconds kDefaultTimeout{30000};

  explicit Tab(std::shared_ptr<TabSession> session);
  ~Tab();
  Tab(const Tab&) = delete;
  Tab& operator=(const Tab&) = delete;

  // Another handle on this page for calls from any thread, which may
  // outlive this one: its calls fail (never hang) once the page is closed.
  // It hears no events, and destroying it leaves the page open.
  std::shared_ptr<Tab> ShareForCalls() const;

  // The target id; also the id of the top frame.
  const std::string& id() const;
  // The address of the top frame's current document.
  std::string url() const;
  // The browser's own stamps of the tab's latest top-level navigation, in
  // seconds of its clock (browser/monotonic_clock.h); 0 where it gave none.
  // Main loop; each follows the events the listener has been given.
  // When the browser issued the navigation's document request: set before
  // OnBeforeNavigate asks about it.
  double navigation_issued_at() const;
  // When the load event of the navigation's document fired: 0 until then.
  double load_event_at() const;
  // Main loop only.
  void SetListener(TabListener* listener);

  // Starts a top-level navigation and returns at once; OnBeforeNavigate,
  // then OnFrameNavigated/OnFrameLoaded or OnNavigateError follow.
  bool Navigate(const std::string& url);
  Reply Stop(std::chrono::milliseconds timeout = kDefaultTimeout);

  // PNG bytes of the viewport, or of an area beyond it (the whole page when
  // the area is the page's content size).
  std::optional<std::string> CapturePicture(const std::optional<PageArea>& area, std::string* error,
                                            std::chrono::milliseconds timeout = kDefaultTimeout);
  // The size of the page's scrollable content, CSS pixels.
  bool GetContentSize(int* width, int* height, std::chrono::milliseconds timeout = kDefaultTimeout);

  // Pictures of the page as it paints go to OnScreencastFrame until
  // StopScreencast; for showing the page in a window.
  Reply StartScreencast(const ScreencastSettings& settings, std::chrono::milliseconds timeout = kDefaultTimeout);
  Reply StopScreencast(std::chrono::milliseconds timeout = kDefaultTimeout);

  // The whole DOM, frames included, in one DOM.getDocument (depth -1,
  // pierce): the "root" node of its result.
  Reply GetDocument(std::chrono::milliseconds timeout = kDefaultTimeout);

  // Calls function_declaration (JavaScript source of a function written by
  // the program, never built from page data) in an isolated world of the
  // frame (empty: the top frame), with arguments passed as JSON values and
  // `this` the node backend_node_id when given. result["value"] is its
  // return value. Works while the page's own scripts are disabled.
  Reply CallFunction(const std::string& frame_id, const std::string& function_declaration,
                     const nlohmann::json& arguments, std::optional<int> backend_node_id = std::nullopt,
                     std::chrono::milliseconds timeout = kDefaultTimeout);

  // The same call sent without waiting for the function to run: for calls
  // whose page handlers may open a dialog, which only the main loop can
  // answer. True once the call is on its way; false when the frame or the
  // node cannot be reached (then error tells why).
  bool PostFunction(const std::string& frame_id, const std::string& function_declaration,
                    const nlohmann::json& arguments, std::optional<int> backend_node_id = std::nullopt,
                    std::chrono::milliseconds timeout = kDefaultTimeout, std::string* error = nullptr);
  Reply DispatchMouse(const MouseInput& input, std::chrono::milliseconds timeout = kDefaultTimeout);
  Reply DispatchKey(const KeyInput& input, std::chrono::milliseconds timeout = kDefaultTimeout);

  // Options; each applies from the next request or navigation on. They wait
  // for the page, so not from OnBeforeNavigate: Browser::SetRequestOptions
  // serves there.
  Reply SetScriptsEnabled(bool enabled, std::chrono::milliseconds timeout = kDefaultTimeout);
  Reply SetCacheDisabled(bool disabled, std::chrono::milliseconds timeout = kDefaultTimeout);
  Reply SetExtraHeaders(const std::map<std::string, std::string>& headers,
                        std::chrono::milliseconds timeout = kDefaultTimeout);
  Reply SetNetworkConditions(const NetworkConditions& conditions,
                             std::chrono::milliseconds timeout = kDefaultTimeout);
  // Clear the cache and the cookies of the whole browser.
  Reply ClearBrowserCache(std::chrono::milliseconds timeout = kDefaultTimeout);
  Reply ClearBrowserCookies(std::chrono::milliseconds timeout = kDefaultTimeout);

  // Sends a protocol command without waiting for its reply: for input and
  // options that must not hold up the main loop (a click may open a dialog
  // that only the main loop can answer). Commands keep their order.
  void Send(const std::string& method, nlohmann::json params);

  // Sends a protocol command and returns at once; on_reply runs with its
  // reply on the main loop, in order with the tab's events, only while the
  // tab is still open then. For reads the main loop must not wait for.
  void CallAsync(const std::string& method, nlohmann::json params, std::function<void(Reply&&)> on_reply);

  // Any protocol command on this tab's session.
  Reply Call(const std::string& method, nlohmann::json params,
             std::chrono::milliseconds timeout = kDefaultTimeout);

 private:
  struct CallsOnly {};
  Tab(std::shared_ptr<TabSession> session, CallsOnly);

  std::optional<nlohmann::json> PrepareFunctionCall(const std::string& frame_id,
                                                    const std::string& function_declaration,
                                                    const nlohmann::json& arguments,
                                                    std::optional<int> backend_node_id,
                                                    std::chrono::milliseconds timeout, bool* retry, std::string* error);
  std::shared_ptr<TabSession> session_;
  // Whether this handle owns the page: hears its events and closes it.
  bool owner_ = true;
};

}  // namespace browser
