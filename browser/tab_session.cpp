/*
 * Turns the protocol events of one attached page into calls on its owner, and carries commands the
 * other way. HandleEvent sorts each event by method name; what concerns the owner is posted to the
 * main loop, where the handle and listener are looked up at the moment the closure runs. Questions
 * that hold the page (a navigation, a dialog, a login) go through AskMainLoop, which counts them
 * so that a blocking Call made on the main loop meanwhile gives up and does not wait for itself.
 * The mutex lock_ guards the address, the extra headers, the isolated worlds and the queued window
 * openings, while the listener and the navigation stamps are left to the main loop.
 */
#include "browser/tab_session.h"

#include <glib.h>

#include "browser/browser.h"
#include "browser/json_fields.h"
#include "platform/text.h"
#include "browser/tab.h"

namespace browser {
namespace {

constexpr char kIsolatedWorldName[] = "ferrolux";
// How long a call on the main loop's thread waits on while the page waits
// for that thread: commands the browser answers itself come back well
// within it.
constexpr std::chrono::milliseconds kHeldCallGrace{500};
constexpr char kPageClosed[] = "the page was closed";

}  // namespace

// The length GLib reports sets the size of the result, so zero bytes inside a picture do not cut
// it short. The buffer belongs to the caller and is freed once copied.
std::string DecodeBase64(const std::string& text) {
  gsize length = 0;
  guchar* bytes = g_base64_decode(text.c_str(), &length);
  std::string decoded(reinterpret_cast<const char*>(bytes), length);
  g_free(bytes);
  return decoded;
}

TabSession::TabSession(BrowserChannels channels, std::string target_id, std::string session_id)
    : channels_(std::move(channels)), target_id_(std::move(target_id)), session_id_(std::move(session_id)) {}

namespace {

// Starts from an explicit object so that an empty map becomes {} and not null: {} is what tells
// Chromium to drop the headers set before.
nlohmann::json HeaderObject(const std::map<std::string, std::string>& headers) {
  nlohmann::json object = nlohmann::json::object();
  for (const auto& [name, value] : headers) object[name] = value;
  return object;
}

}  // namespace

// Only sends, waiting for no reply, so a target that is still paused cannot block it. The headers
// are also kept here because HeadersToSend needs them when a document request is paused later.
void TabSession::EnableDomains(const RequestOptions& options) {
  {
    std::lock_guard<std::mutex> guard(lock_);
    extra_headers_ = options.extra_headers;
  }
  Send("Page.enable", {});
  Send("Network.enable", {});
  if (!options.extra_headers.empty()) {
    Send("Network.setExtraHTTPHeaders", {{"headers", HeaderObject(options.extra_headers)}});
  }
  if (options.cache_disabled) Send("Network.setCacheDisabled", {{"cacheDisabled", true}});
  // Top-level document requests wait for the owner's before-navigate answer;
  // a request that asks for a login waits for the owner's answer.
  Send("Fetch.enable", {{"patterns", {{{"resourceType", "Document"}, {"requestStage", "Request"}}}},
                        {"handleAuthRequests", true}});
}

// Sends both options even when empty or false, unlike EnableDomains, because here they may have to
// undo earlier values.
void TabSession::ApplyRequestOptions(const RequestOptions& options) {
  {
    std::lock_guard<std::mutex> guard(lock_);
    // Remembers the names being replaced, as a request already paused still carries them. After
    // {X-A: 1} is replaced by {X-B: 2}, this set holds X-A, and HeadersToSend strips it from that
    // request.
    for (const auto& [name, value] : extra_headers_) replaced_header_names_.insert(name);
    extra_headers_ = options.extra_headers;
  }
  Send("Network.setExtraHTTPHeaders", {{"headers", HeaderObject(options.extra_headers)}});
  Send("Network.setCacheDisabled", {{"cacheDisabled", options.cache_disabled}});
}

void TabSession::Resume() { Send("Runtime.runIfWaitingForDebugger", {}); }

void TabSession::Veto() {
  // A paused window holds up the renderer it shares with its opener, so it
  // is let go first; its document request then fails at the interception.
  vetoed_ = true;
  // The flag must be up by now: once the window runs, its document request may arrive at any
  // moment, and OnRequestPaused reads the flag to fail it.
  Resume();
  CloseTarget();
}

// Raises closing_ first, so calls already waiting on this page end with the closed error. The
// command carries an empty session id because it goes to the browser and not to the page.
void TabSession::CloseTarget() {
  closing_ = true;
  channels_.connection->Send("Target.closeTarget", {{"targetId", target_id_}}, "");
}

// Quiets the page and hands its target to the closer without closing it here. From the first line
// on, OnRequestPaused fails the page's document requests and HandleEvent stops reporting new ones.
void TabSession::Retire() {
  retired_ = true;
  // Sent before the calls start failing: what closing would stop, stops now.
  Send("Page.stopScreencast", {});
  Send("Page.stopLoading", {});
  Send("Emulation.setScriptExecutionDisabled", {{"value", true}});
  closing_ = true;
  channels_.closer->Drop(target_id_);
}

// Blocks until the reply, the time-out or a reason from give_up, which returns nothing to go on
// waiting and an error text to stop.
Reply TabSession::Call(std::string_view method, nlohmann::json params, std::chrono::milliseconds timeout) {
  if (closing_.load()) {
    Reply closed;
    closed.error = kPageClosed;
    return closed;
  }
  // Only this thread can be stuck behind a question, since it is the one that has to answer it;
  // calls from other threads simply wait for the answer to be given.
  const bool on_main_loop = channels_.page_events->OnItsThread();
  // A command the browser answers at once still gets its reply while a
  // question waits; one held behind the question gives up after the grace.
  std::optional<std::chrono::steady_clock::time_point> held_since;
  auto give_up = [this, on_main_loop, &held_since]() -> std::optional<std::string> {
    if (closing_.load()) return kPageClosed;
    if (!on_main_loop) return std::nullopt;
    const auto now = std::chrono::steady_clock::now();
    if (questions_waiting_.load() == 0) {
      // With no question left the grace starts afresh. If one is answered after 300 ms and another
      // comes later in the same call, the second again gets the full 500 ms.
      held_since.reset();
      return std::nullopt;
    }
    if (!held_since) held_since = now;
    if (now - *held_since < kHeldCallGrace) return std::nullopt;
    return "the page waits for an answer of this thread";
  };
  return channels_.connection->Call(method, std::move(params), session_id_, timeout, give_up);
}

// Counts the question before posting it, so a call already waiting on the main loop notices it.
// The count falls only after answer returns, so calls the listener makes from inside its handler
// are covered as well.
void TabSession::AskMainLoop(std::function<void()> answer) {
  ++questions_waiting_;
  PostToMainLoop([self = shared_from_this(), answer = std::move(answer)] {
    answer();
    --self->questions_waiting_;
  });
}

// Does not look at closing_, unlike Call: a vetoed or retired page must still be able to fail its
// paused requests.
void TabSession::Send(std::string_view method, nlohmann::json params, DevToolsConnection::ReplyHandler on_reply) {
  channels_.connection->Send(method, std::move(params), session_id_, std::move(on_reply));
}

// Returns a copy made under the lock, as a navigation may replace the address at any time.
std::string TabSession::url() const {
  std::lock_guard<std::mutex> guard(lock_);
  return url_;
}

void TabSession::PostToMainLoop(std::function<void()> closure) { channels_.page_events->Post(std::move(closure)); }

// The owner is checked when the closure runs, not when it is posted, so an event still queued when
// Detach is called is dropped. The captured pointer keeps the session alive until then.
void TabSession::PostToOwner(std::function<void(Tab&, TabListener&)> call) {
  PostToMainLoop([self = shared_from_this(), call = std::move(call)] {
    if (self->handle_ != nullptr && self->listener_ != nullptr) call(*self->handle_, *self->listener_);
  });
}

// Neither pointer is owned or locked. Call this and Detach on the main loop, where the closures
// read them, and detach before the tab or its listener is destroyed.
void TabSession::Attach(Tab* handle, TabListener* listener) {
  handle_ = handle;
  listener_ = listener;
}

void TabSession::Detach() {
  handle_ = nullptr;
  listener_ = nullptr;
}

// Hands out the announced window openings oldest first, each one once, and nothing when none is
// queued.
std::optional<TabSession::WindowOpen> TabSession::TakeWindowOpen() {
  std::lock_guard<std::mutex> guard(lock_);
  if (window_opens_.empty()) return std::nullopt;
  WindowOpen oldest = std::move(window_opens_.front());
  window_opens_.pop_front();
  return oldest;
}

// Gives the execution context of our own world in the frame, from the cache or newly created. On
// failure it returns nothing and writes the reason to error, which must not be null.
std::optional<int> TabSession::IsolatedWorld(const std::string& frame_id, std::chrono::milliseconds timeout,
                                             std::string* error) {
  {
    std::lock_guard<std::mutex> guard(lock_);
    auto it = isolated_worlds_.find(frame_id);
    if (it != isolated_worlds_.end()) return it->second;
  }
  // The lock is not held during this wait: OnFrameNavigated needs it too, and event handling would
  // stall behind a slow reply.
  Reply reply = Call("Page.createIsolatedWorld", {{"frameId", frame_id}, {"worldName", kIsolatedWorldName}},
                     timeout);
  const nlohmann::json& context = Field(reply.result, "executionContextId");
  if (!reply.ok() || !context.is_number_integer()) {
    *error = reply.ok() ? "no isolated world for the frame" : reply.error;
    return std::nullopt;
  }
  std::lock_guard<std::mutex> guard(lock_);
  isolated_worlds_[frame_id] = context.get<int>();
  return context.get<int>();
}

// Makes the next IsolatedWorld ask the browser again in place of reusing the cached context. A
// frame that is not cached is no error.
void TabSession::ForgetIsolatedWorld(const std::string& frame_id) {
  std::lock_guard<std::mutex> guard(lock_);
  isolated_worlds_.erase(frame_id);
}

void TabSession::HandleEvent(ProtocolEvent&& event) {
  const std::string& method = event.method;
  // The prefix test for retired pages also covers Network.requestWillBeSentExtraInfo, so no half
  // of a request is delivered without the other.
  if (method.starts_with("Network.")) {
    // A page that waits to be closed starts nothing the capture would see;
    // what it had under way still ends there, as it would when closed.
    if (retired_ && method.starts_with("Network.requestWillBeSent")) return;
    // Has to come before Deliver, which moves the parameters away.
    if (method == "Network.requestWillBeSent") NoteDocumentRequest(event.params);
    channels_.network->Deliver(NetworkEvent{target_id_, method, std::move(event.params)});
  } else if (method == "Fetch.requestPaused") {
    OnRequestPaused(event.params);
  } else if (method == "Fetch.authRequired") {
    OnAuthRequired(event.params);
  } else if (method == "Page.windowOpen") {
    std::lock_guard<std::mutex> guard(lock_);
    window_opens_.push_back({StringField(event.params, "url"), BoolField(event.params, "userGesture")});
  } else if (method == "Page.frameNavigated") {
    OnFrameNavigated(event.params);
  } else if (method == "Page.frameStoppedLoading") {
    OnFrameStoppedLoading(event.params);
  } else if (method == "Page.loadEventFired") {
    // Stored by a posted closure, so it keeps its place among the others: the frame-loaded closure
    // posted after it finds this stamp set.
    PostToMainLoop([self = shared_from_this(), at = NumberField(event.params, "timestamp")] {
      self->load_event_at_ = at;
    });
  } else if (method == "Page.domContentEventFired") {
    AskForTitle();
  } else if (method == "Page.frameDetached") {
    frames_.erase(StringField(event.params, "frameId"));
  } else if (method == "Page.javascriptDialogOpening") {
    OnDialogOpening(event.params);
  } else if (method == "Page.screencastFrame") {
    OnScreencastFrame(event.params);
  } else if (method == "Inspector.targetCrashed") {
    HandleGone("the page crashed");
  }
}

// Keeps the issue time of a top-level document request under its network id until OnRequestPaused
// collects it. The top frame's id equals the target id, which is how frames are told apart from
// the page.
void TabSession::NoteDocumentRequest(const nlohmann::json& params) {
  // The browser issues a top-level document request before it pauses it for
  // the page's question; a redirect hop is no new navigation.
  if (StringField(params, "type") != "Document" || StringField(params, "frameId") != target_id_ ||
      params.contains("redirectResponse")) {
    return;
  }
  // Requests never paused (cancelled before) do not pile up.
  constexpr size_t kMostUnasked = 16;
  // With 16 entries stored, the next one empties the map and is then the only entry. A navigation
  // whose stamp was dropped this way reports 0.
  if (document_issued_at_.size() >= kMostUnasked) document_issued_at_.clear();
  document_issued_at_[StringField(params, "requestId")] = NumberField(params, "timestamp");
}

// Each paused request must be failed or continued on every path, or it would hang in the browser.
void TabSession::OnRequestPaused(const nlohmann::json& params) {
  std::string request_id = StringField(params, "requestId");
  if (vetoed_ || retired_) {
    Send("Fetch.failRequest", {{"requestId", request_id}, {"errorReason", "Aborted"}});
    return;
  }
  // The interception pattern matches the documents of inner frames and redirect hops as well;
  // those go on without asking the owner.
  bool top_level = StringField(params, "frameId") == target_id_ && !params.contains("redirectedRequestId");
  if (!top_level) {
    Send("Fetch.continueRequest", {{"requestId", request_id}});
    return;
  }
  const nlohmann::json& request = Field(params, "request");
  std::string url = StringField(request, "url");
  nlohmann::json headers = Field(request, "headers");
  double issued_at = 0;
  // The Fetch domain has request ids of its own; networkId is the one that matches the requestId
  // of the Network events.
  auto issued = document_issued_at_.find(StringField(params, "networkId"));
  if (issued != document_issued_at_.end()) {
    issued_at = issued->second;
    document_issued_at_.erase(issued);
  }
  AskMainLoop([self = shared_from_this(), request_id, url, headers, issued_at] {
    self->navigation_issued_at_ = issued_at;
    self->load_event_at_ = 0;
    bool cancel = false;
    if (self->handle_ != nullptr && self->listener_ != nullptr) {
      self->listener_->OnBeforeNavigate(*self->handle_, url, &cancel);
    }
    // retired_ is tested again because the page may have been retired while the question was
    // queued or inside the listener's own handler.
    if (cancel || self->retired_) {
      self->Send("Fetch.failRequest", {{"requestId", request_id}, {"errorReason", "Aborted"}});
    } else {
      // A header list given here replaces the request's headers as a whole, so it must also name
      // those that stay unchanged.
      self->Send("Fetch.continueRequest", {{"requestId", request_id}, {"headers", self->HeadersToSend(headers)}});
    }
  });
}

// Keeps the browser's own headers and puts the current extra ones in place of any set earlier.
// With X-A replaced by X-B: 2, a request carrying Accept and x-a leaves with Accept and X-B.
nlohmann::json TabSession::HeadersToSend(const nlohmann::json& request_headers) {
  // The request was made with the extra headers of its time; the owner may
  // have changed them in OnBeforeNavigate, and that is what it is to carry.
  std::lock_guard<std::mutex> guard(lock_);
  // Compares without regard to case, as HTTP header names do; an exact match would let the old and
  // the new spelling through side by side.
  auto set_by_us = [&](const std::string& name) {
    for (const std::string& ours : replaced_header_names_) {
      if (platform::EqualsIgnoringCase(ours, name)) return true;
    }
    for (const auto& [ours, value] : extra_headers_) {
      if (platform::EqualsIgnoringCase(ours, name)) return true;
    }
    return false;
  };
  nlohmann::json entries = nlohmann::json::array();
  if (request_headers.is_object()) {
    for (auto it = request_headers.begin(); it != request_headers.end(); ++it) {
      if (!set_by_us(it.key()) && it->is_string()) entries.push_back({{"name", it.key()}, {"value", *it}});
    }
  }
  for (const auto& [name, value] : extra_headers_) entries.push_back({{"name", name}, {"value", value}});
  return entries;
}

void TabSession::OnFrameNavigated(const nlohmann::json& params) {
  const nlohmann::json& frame = Field(params, "frame");
  FrameInfo info;
  info.frame_id = StringField(frame, "id");
  info.parent_id = StringField(frame, "parentId");
  // Chromium reports the fragment apart from the address, with its #: "page" and "#top" become
  // "page#top".
  info.url = StringField(frame, "url") + StringField(frame, "urlFragment");
  info.is_top = info.parent_id.empty();
  frames_[info.frame_id] = info;
  {
    std::lock_guard<std::mutex> guard(lock_);
    // A new document destroys the frame's execution contexts, so the cached world would be a dead
    // one.
    isolated_worlds_.erase(info.frame_id);
    if (info.is_top) url_ = info.url;
  }
  PostToMainLoop([self = shared_from_this(), info] {
    // A new top-level document: the load event stamped before was another's.
    if (info.is_top) self->load_event_at_ = 0;
    if (self->handle_ != nullptr && self->listener_ != nullptr)
      self->listener_->OnFrameNavigated(*self->handle_, info);
  });
}

void TabSession::OnFrameStoppedLoading(const nlohmann::json& params) {
  auto it = frames_.find(StringField(params, "frameId"));
  if (it == frames_.end()) return;  // a frame that never committed a document
  // Copies the frame's details, since the map entry may change or vanish before the closure runs.
  PostToMainLoop([self = shared_from_this(), info = it->second]() mutable {
    // Read here and not outside, because the stamp belongs to the main loop. It is still 0 when
    // loading stopped before the load event.
    if (info.is_top) info.load_event_at = self->load_event_at_;
    if (self->handle_ != nullptr && self->listener_ != nullptr)
      self->listener_->OnFrameLoaded(*self->handle_, info);
  });
  if (it->second.is_top) AskForTitle();
}

void TabSession::AskForTitle() {
  // Chromium announces a title only when a document commits, before the page
  // sets its own; it is asked for again once the document is there.
  std::weak_ptr<TabSession> weak = weak_from_this();
  // The weak pointer lets the session go while the reply is under way; a late reply is then
  // ignored.
  channels_.connection->Send("Target.getTargetInfo", {{"targetId", target_id_}}, "", [weak](Reply&& reply) {
    auto self = weak.lock();
    if (self && reply.ok()) self->HandleTargetInfo(Field(reply.result, "targetInfo"));
  });
}

void TabSession::OnScreencastFrame(const nlohmann::json& params) {
  const nlohmann::json& metadata = Field(params, "metadata");
  ScreencastFrame frame;
  frame.device_width = NumberField(metadata, "deviceWidth");
  frame.device_height = NumberField(metadata, "deviceHeight");
  frame.scroll_x = NumberField(metadata, "scrollOffsetX");
  frame.scroll_y = NumberField(metadata, "scrollOffsetY");
  frame.page_scale = NumberField(metadata, "pageScaleFactor", 1);
  // This sessionId is a number that belongs to the screencast and goes back in the
  // acknowledgement; it is not the id of the attached session.
  int frame_number = static_cast<int>(NumberField(params, "sessionId"));
  PostToMainLoop([self = shared_from_this(), frame = std::move(frame), data = StringField(params, "data"),
                  frame_number]() mutable {
    // Decodes only when someone will see the picture. The acknowledgement below goes out either
    // way, or the pictures would stop for a listener set later.
    if (self->handle_ != nullptr && self->listener_ != nullptr) {
      frame.image = DecodeBase64(data);
      self->listener_->OnScreencastFrame(*self->handle_, frame);
    }
    // Acknowledged once shown: Chromium sends no faster than the window draws.
    self->Send("Page.screencastFrameAck", {{"sessionId", frame_number}});
  });
}

void TabSession::OnDialogOpening(const nlohmann::json& params) {
  JavaScriptDialog dialog;
  dialog.type = StringField(params, "type");
  dialog.message = StringField(params, "message");
  dialog.default_prompt = StringField(params, "defaultPrompt");
  dialog.url = StringField(params, "url");
  AskMainLoop([self = shared_from_this(), dialog] {
    // The default stands in when the page has no owner or listener, so the dialog is answered in
    // that case too.
    DialogAnswer answer = DefaultDialogAnswer(dialog);
    if (self->handle_ != nullptr && self->listener_ != nullptr) {
      answer = self->listener_->OnJavaScriptDialog(*self->handle_, dialog);
    }
    nlohmann::json params = {{"accept", answer.accept}};
    if (dialog.type == "prompt") params["promptText"] = answer.prompt_text;
    self->Send("Page.handleJavaScriptDialog", std::move(params));
  });
}

void TabSession::OnAuthRequired(const nlohmann::json& params) {
  const std::string request_id = StringField(params, "requestId");
  const nlohmann::json& asked = Field(params, "authChallenge");
  AuthChallenge challenge;
  challenge.url = StringField(Field(params, "request"), "url");
  challenge.origin = StringField(asked, "origin");
  challenge.scheme = StringField(asked, "scheme");
  challenge.realm = StringField(asked, "realm");
  challenge.proxy = StringField(asked, "source") == "Proxy";
  AskMainLoop([self = shared_from_this(), request_id, challenge] {
    // Left as it is, this means CancelAuth, which is what a vetoed window or a page without a
    // listener gets.
    AuthAnswer answer;
    if (!self->vetoed_ && self->handle_ != nullptr && self->listener_ != nullptr) {
      answer = self->listener_->OnAuthRequired(*self->handle_, challenge);
    }
    nlohmann::json response = {{"response", answer.provide ? "ProvideCredentials" : "CancelAuth"}};
    if (answer.provide) {
      response["username"] = answer.user;
      response["password"] = answer.password;
    }
    self->Send("Fetch.continueWithAuth", {{"requestId", request_id}, {"authChallengeResponse", std::move(response)}});
  });
}

// Reports a title only when it differs from the last one, so asking after both the DOM and the
// load event tells the owner once.
void TabSession::HandleTargetInfo(const nlohmann::json& target_info) {
  std::string title = StringField(target_info, "title");
  if (title == title_) return;
  title_ = title;
  PostToOwner([title](Tab& tab, TabListener& listener) { listener.OnTitleChanged(tab, title); });
}

// Tells the owner once, with the first reason: a crash followed by the loss of the browser is
// reported as the crash.
void TabSession::HandleGone(const std::string& reason) {
  if (gone_) return;
  gone_ = true;
  PostToOwner([reason](Tab& tab, TabListener& listener) { listener.OnTabGone(tab, reason); });
}

DialogAnswer DefaultDialogAnswer(const JavaScriptDialog& dialog) {
  DialogAnswer answer;
  // Any other type, confirm and prompt among them, is declined with an empty text.
  answer.accept = dialog.type == "alert" || dialog.type == "beforeunload";
  return answer;
}

NewWindowRequest::NewWindowRequest(std::shared_ptr<TabSession> session, std::string url, bool user_gesture)
    : session_(std::move(session)), url_(std::move(url)), user_gesture_(user_gesture) {}

// Letting go of the request without accepting it is the veto; nobody has to call it.
NewWindowRequest::~NewWindowRequest() {
  if (!accepted_ && session_) session_->Veto();
}

// Works once: a second call, or a request without a session, gives a null pointer. After success
// the tab decides when the page closes, and the destructor leaves it alone.
std::unique_ptr<Tab> NewWindowRequest::Accept(TabListener* listener) {
  if (accepted_ || !session_) return nullptr;
  accepted_ = true;
  auto tab = std::make_unique<Tab>(session_);
  tab->SetListener(listener);
  // The listener is in place before the page runs, so that its first navigation is put to the
  // owner; without a listener it would go ahead unasked.
  session_->Resume();
  return tab;
}

}  // namespace browser
