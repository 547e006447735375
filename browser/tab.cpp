/*
 * Turns the operations on a page into DevTools protocol commands sent through a shared TabSession.
 * Operations that use Call wait for the reply up to a timeout and hand back its result or error;
 * those that use Send return at once, and replies that matter are passed on through the session to
 * the main loop. Reply handlers hold the session weakly, so a late reply does not keep it alive.
 * Functions run in a page first go through PrepareFunctionCall, which finds the world and the node
 * they run in.
 */
#include "browser/tab.h"

#include <cmath>

#include "browser/json_fields.h"
#include "browser/tab_session.h"

namespace browser {
namespace {

Reply Failure(std::string text) {
  Reply reply;
  reply.error = std::move(text);
  return reply;
}

// A page's exception as one line of text.
std::string ExceptionText(const nlohmann::json& details) {
  std::string description = StringField(Field(details, "exception"), "description");
  return description.empty() ? StringField(details, "text", "script exception") : description;
}

}  // namespace

// The owning handle: it registers itself with the session, without a listener at first, and its
// destructor undoes this.
Tab::Tab(std::shared_ptr<TabSession> session) : session_(std::move(session)) { session_->Attach(this, nullptr); }

// A handle for calls only. It never attaches, so its SetListener does nothing and its end leaves
// the page open.
Tab::Tab(std::shared_ptr<TabSession> session, CallsOnly) : session_(std::move(session)), owner_(false) {}

Tab::~Tab() {
  if (!owner_) return;
  // Detached first, so the session has let go of this handle before the page is retired.
  session_->Detach();
  session_->Retire();
}

std::shared_ptr<Tab> Tab::ShareForCalls() const { return std::shared_ptr<Tab>(new Tab(session_, CallsOnly{})); }

const std::string& Tab::id() const { return session_->target_id(); }

std::string Tab::url() const { return session_->url(); }

double Tab::navigation_issued_at() const { return session_->navigation_issued_at(); }

double Tab::load_event_at() const { return session_->load_event_at(); }

void Tab::SetListener(TabListener* listener) {
  if (owner_) session_->SetListener(listener);
}

bool Tab::Navigate(const std::string& url) {
  if (!session_->IsOpen()) return false;
  std::weak_ptr<TabSession> weak = session_;
  // Noted before the command goes out: the reply may end the load from another thread, and an end
  // must not come before its start.
  session_->NoteLoadStarted();
  session_->Send("Page.navigate", {{"url", url}}, [weak, url](Reply&& reply) {
    // A failure shows in two ways: the command itself is refused, or it succeeds and its result
    // carries an errorText such as a failed name lookup.
    std::string error = reply.ok() ? StringField(reply.result, "errorText") : reply.error;
    // A navigation that failed, went to a download or stayed in its document
    // loads nothing whose end would be reported.
    if (!error.empty() || BoolField(reply.result, "isDownload") ||
        StringField(reply.result, "loaderId").empty()) {
      if (auto session = weak.lock()) session->NoteLoadEnded();
    }
    // A navigation that was cancelled or stopped on purpose is no error.
    if (error.empty() || error == "net::ERR_ABORTED") return;
    if (auto session = weak.lock()) {
      session->PostToOwner(
          [url, error](Tab& tab, TabListener& listener) { listener.OnNavigateError(tab, url, error); });
    }
  });
  return true;
}

void Tab::CallAsync(const std::string& method, nlohmann::json params, std::function<void(Reply&&)> on_reply) {
  std::weak_ptr<TabSession> weak = session_;
  // Shared, so the reply handler and the closure it posts use one and the same callback instead of
  // copies.
  auto handler = std::make_shared<std::function<void(Reply&&)>>(std::move(on_reply));
  session_->Send(method, std::move(params), [weak, handler](Reply&& reply) {
    auto session = weak.lock();
    if (!session) return;
    auto answer = std::make_shared<Reply>(std::move(reply));
    session->PostToMainLoop([session, handler, answer] {
      // Looked at when the closure runs, not when the reply arrives. If the session has no handle
      // by then, on_reply is never called.
      if (session->handle() != nullptr) (*handler)(std::move(*answer));
    });
  });
}

Reply Tab::Stop(std::chrono::milliseconds timeout) { return session_->Call("Page.stopLoading", {}, timeout); }

std::optional<std::string> Tab::CapturePicture(const std::optional<PageArea>& area, std::string* error,
                                               std::chrono::milliseconds timeout) {
  // The quickest encoding: a PNG keeps the same pixels at any compression,
  // and the browser's encoding runs on the processors the page shares.
  nlohmann::json params = {{"format", "png"}, {"optimizeForSpeed", true}};
  if (area) {
    // Scale 1 keeps the area at its own size, and capturing beyond the viewport allows an area
    // that is scrolled out of view.
    params["clip"] = {{"x", area->x}, {"y", area->y}, {"width", area->width}, {"height", area->height}, {"scale", 1}};
    params["captureBeyondViewport"] = true;
  }
  Reply reply = session_->Call("Page.captureScreenshot", std::move(params), timeout);
  std::string data = StringField(reply.result, "data");
  // A good reply without data counts as a failure too. The message is written without a check, so
  // error must not be null.
  if (!reply.ok() || data.empty()) {
    *error = reply.ok() ? "the browser gave no picture" : reply.error;
    return std::nullopt;
  }
  return DecodeBase64(data);
}

bool Tab::GetContentSize(int* width, int* height, std::chrono::milliseconds timeout) {
  Reply reply = session_->Call("Page.getLayoutMetrics", {}, timeout);
  // This refers into reply.result, or to the shared null value when the field is missing, so reply
  // has to stay alive while size is used.
  const nlohmann::json& size = Field(reply.result, "cssContentSize");
  if (!reply.ok() || !size.is_object()) return false;
  *width = static_cast<int>(std::ceil(NumberField(size, "width")));
  *height = static_cast<int>(std::ceil(NumberField(size, "height")));
  // Fractions were rounded up so that no edge is cut off: a width of 800.2 gives 801. On failure
  // both outputs keep their old values.
  return true;
}

Reply Tab::StartScreencast(const ScreencastSettings& settings, std::chrono::milliseconds timeout) {
  nlohmann::json params = {{"format", settings.format}, {"quality", settings.quality}};
  // A limit of zero or less is left out of the command instead of being sent as a size.
  if (settings.max_width > 0) params["maxWidth"] = settings.max_width;
  if (settings.max_height > 0) params["maxHeight"] = settings.max_height;
  return session_->Call("Page.startScreencast", std::move(params), timeout);
}

Reply Tab::StopScreencast(std::chrono::milliseconds timeout) {
  return session_->Call("Page.stopScreencast", {}, timeout);
}

Reply Tab::GetDocument(std::chrono::milliseconds timeout) {
  // Depth -1 asks for the whole tree, and pierce carries it on into frames and shadow roots.
  return session_->Call("DOM.getDocument", {{"depth", -1}, {"pierce", true}}, timeout);
}

// The parameters of Runtime.callFunctionOn for a function in the frame's
// isolated world, `this` the node when given. Preparing waits for the
// browser but runs no page code. `retry` is set when a cached world turned
// out to be gone: it has been forgotten, and preparing again makes a fresh one.
std::optional<nlohmann::json> Tab::PrepareFunctionCall(const std::string& frame_id,
                                                       const std::string& function_declaration,
                                                       const nlohmann::json& arguments,
                                                       std::optional<int> backend_node_id,
                                                       std::chrono::milliseconds timeout, bool* retry,
                                                       std::string* error) {
  *retry = false;
  // The protocol wants each argument wrapped: [1, "a"] becomes [{"value": 1}, {"value": "a"}].
  // Anything but an array counts as no arguments.
  nlohmann::json call_arguments = nlohmann::json::array();
  if (arguments.is_array()) {
    for (const nlohmann::json& argument : arguments) call_arguments.push_back({{"value", argument}});
  }
  std::optional<int> world = session_->IsolatedWorld(frame_id, timeout, error);
  // retry is still false here, so both callers give up at once with the session's error.
  if (!world) return std::nullopt;
  nlohmann::json params = {{"functionDeclaration", function_declaration},
                           {"arguments", call_arguments},
                           {"returnByValue", true},
                           {"awaitPromise", true}};
  // The protocol takes either a context or an object to call on. Without a node the world is named
  // directly; with one, the object id got below already belongs to that world and also becomes
  // `this`.
  if (!backend_node_id) {
    params["executionContextId"] = *world;
    return params;
  }
  Reply node = session_->Call("DOM.resolveNode", {{"backendNodeId", *backend_node_id}, {"executionContextId", *world}},
                              timeout);
  std::string object_id = StringField(Field(node.result, "object"), "objectId");
  if (object_id.empty()) {
    // Every failed reply is treated as a lost world, a timeout included. A good reply without an
    // object id means the node itself is gone, which a new world would not change, so that is not
    // retried.
    if (!node.ok()) {
      session_->ForgetIsolatedWorld(frame_id);
      *retry = true;
    }
    *error = node.ok() ? "the node is gone" : node.error;
    return std::nullopt;
  }
  params["objectId"] = object_id;
  return params;
}

// Runs the function and waits for its value, a promise's included. Each step gets the full
// timeout, so with a node and a retry the whole call can take several times as long.
Reply Tab::CallFunction(const std::string& frame_id, const std::string& function_declaration,
                        const nlohmann::json& arguments, std::optional<int> backend_node_id,
                        std::chrono::milliseconds timeout) {
  // An empty frame id means the top frame, whose id in Chromium is the tab's target id.
  const std::string frame = frame_id.empty() ? id() : frame_id;
  // A cached world dies with its document; one retry makes a fresh one.
  for (int attempt = 0; attempt < 2; ++attempt) {
    std::string error;
    bool retry = false;
    std::optional<nlohmann::json> params =
        PrepareFunctionCall(frame, function_declaration, arguments, backend_node_id, timeout, &retry, &error);
    if (!params) {
      if (retry && attempt == 0) continue;
      return Failure(error);
    }
    Reply reply = session_->Call("Runtime.callFunctionOn", std::move(*params), timeout);
    if (!reply.ok()) {
      // The lost world is recognised by the word "context" in the error text. Other errors are
      // returned at once, without sending the function again.
      if (attempt == 0 && reply.error.find("context") != std::string::npos) {
        session_->ForgetIsolatedWorld(frame);
        continue;
      }
      return reply;
    }
    // A function that throws still gets a successful reply, so the exception has to be looked for
    // and turned into an error here.
    if (reply.result.contains("exceptionDetails")) return Failure(ExceptionText(reply.result["exceptionDetails"]));
    Reply value;
    // A function that returns 3 gives {"value": 3}. One that returns undefined has no value field
    // and gives null.
    value.result = {{"value", Field(Field(reply.result, "result"), "value")}};
    return value;
  }
  return Failure("the frame has no document");
}

// Waits only for the preparation. True means the call was sent, not that it worked: an exception
// or a world lost after that goes unnoticed.
bool Tab::PostFunction(const std::string& frame_id, const std::string& function_declaration,
                       const nlohmann::json& arguments, std::optional<int> backend_node_id,
                       std::chrono::milliseconds timeout, std::string* error) {
  const std::string frame = frame_id.empty() ? id() : frame_id;
  std::string ignored;
  // PrepareFunctionCall writes its error without a check, so a null pointer is replaced by a local
  // string.
  if (error == nullptr) error = &ignored;
  for (int attempt = 0; attempt < 2; ++attempt) {
    bool retry = false;
    std::optional<nlohmann::json> params =
        PrepareFunctionCall(frame, function_declaration, arguments, backend_node_id, timeout, &retry, error);
    if (params) {
      session_->Send("Runtime.callFunctionOn", std::move(*params));
      return true;
    }
    // Only a forgotten world is worth a second attempt. After that the loop ends, and error holds
    // the text of the last one.
    if (!retry) return false;
  }
  return false;
}

Reply Tab::DispatchMouse(const MouseInput& input, std::chrono::milliseconds timeout) {
  nlohmann::json params = {{"type", input.type},       {"x", input.x},
                           {"y", input.y},             {"button", input.button},
                           {"clickCount", input.click_count}, {"modifiers", input.modifiers}};
  // Only wheel events have scroll distances, so they are left out for the other types.
  if (input.type == "mouseWheel") {
    params["deltaX"] = input.delta_x;
    params["deltaY"] = input.delta_y;
  }
  return session_->Call("Input.dispatchMouseEvent", std::move(params), timeout);
}

Reply Tab::DispatchKey(const KeyInput& input, std::chrono::milliseconds timeout) {
  nlohmann::json params = {{"type", input.type}, {"modifiers", input.modifiers}};
  // Fields that are zero or empty are left out, so an event without text is sent as a key press
  // that types nothing.
  if (input.windows_virtual_key_code != 0) {
    params["windowsVirtualKeyCode"] = input.windows_virtual_key_code;
    params["nativeVirtualKeyCode"] = input.windows_virtual_key_code;
  }
  if (!input.key.empty()) params["key"] = input.key;
  if (!input.code.empty()) params["code"] = input.code;
  if (!input.text.empty()) {
    params["text"] = input.text;
    params["unmodifiedText"] = input.text;
  }
  return session_->Call("Input.dispatchKeyEvent", std::move(params), timeout);
}

Reply Tab::SetScriptsEnabled(bool enabled, std::chrono::milliseconds timeout) {
  // The protocol's flag says disabled, so the value is turned round: enabled true sends false.
  return session_->Call("Emulation.setScriptExecutionDisabled", {{"value", !enabled}}, timeout);
}

Reply Tab::SetCacheDisabled(bool disabled, std::chrono::milliseconds timeout) {
  return session_->Call("Network.setCacheDisabled", {{"cacheDisabled", disabled}}, timeout);
}

Reply Tab::SetExtraHeaders(const std::map<std::string, std::string>& headers, std::chrono::milliseconds timeout) {
  // Made an object explicitly, because a default JSON value is null. An empty map so sends {},
  // which clears the headers set before.
  nlohmann::json object = nlohmann::json::object();
  for (const auto& [name, value] : headers) object[name] = value;
  return session_->Call("Network.setExtraHTTPHeaders", {{"headers", std::move(object)}}, timeout);
}

Reply Tab::SetNetworkConditions(const NetworkConditions& conditions, std::chrono::milliseconds timeout) {
  return session_->Call("Network.emulateNetworkConditions",
                        {{"offline", conditions.offline},
                         {"latency", conditions.latency_ms},
                         {"downloadThroughput", conditions.download_bytes_per_second},
                         {"uploadThroughput", conditions.upload_bytes_per_second}},
                        timeout);
}

Reply Tab::ClearBrowserCache(std::chrono::milliseconds timeout) {
  return session_->Call("Network.clearBrowserCache", {}, timeout);
}

Reply Tab::ClearBrowserCookies(std::chrono::milliseconds timeout) {
  return session_->Call("Network.clearBrowserCookies", {}, timeout);
}

// No reply handler is given, so the caller never learns of a failure. Use Call where the outcome
// matters.
void Tab::Send(const std::string& method, nlohmann::json params) { session_->Send(method, std::move(params)); }

Reply Tab::Call(const std::string& method, nlohmann::json params, std::chrono::milliseconds timeout) {
  return session_->Call(method, std::move(params), timeout);
}

}  // namespace browser
