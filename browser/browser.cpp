/*
 * Starts Chromium, speaks the DevTools protocol to it over a pipe and hands its pages out as tabs.
 * Events come in on the connection's reader thread, and OnEvent passes them to page sessions
 * through maps guarded by routes_lock_. A new page attaches paused; OnAttached registers its
 * session, which then goes to a waiting OpenTab, to the spare tab or to the listener of the page
 * that opened it. The spare is prepared in the background, usually once another tab's load has
 * ended, so that a later OpenTab need not wait. Start must have succeeded before tabs are opened.
 */
#include "browser/browser.h"

#include <algorithm>
#include <vector>

#include "browser/json_fields.h"
#include "browser/tab_session.h"

namespace browser {
namespace {

// The nested braces give an array of one object, [{"type": "page"}]. Workers and embedded frames
// match no entry and so are not reported or attached.
const nlohmann::json kPagesOnly = nlohmann::json::array({{{"type", "page"}}});
// Given twice in the destructor, to the closing call and to the wait for the exit: up to 5 + 5 =
// 10 seconds together.
constexpr std::chrono::seconds kCloseGrace{5};

}  // namespace

// The channels object is there from the start, but its members stay null until Start fills them,
// hence the null checks in the destructor and in IsRunning.
Browser::Browser() : channels_(std::make_unique<BrowserChannels>()) {}

// On failure the half-started browser is destroyed on return, so the destructor must cope with
// every stage at which Start can stop. The error pointer is written without a check and must not
// be null.
std::unique_ptr<Browser> Browser::Launch(const LaunchSettings& settings, std::string* error) {
  std::unique_ptr<Browser> browser(new Browser);
  if (!browser->Start(settings, error)) return nullptr;
  return browser;
}

bool Browser::Start(const LaunchSettings& settings, std::string* error) {
  process_ = ChromiumProcess::Start(settings.chromium, error);
  if (!process_) return false;
  auto [command_fd, reply_fd] = process_->TakePipe();
  // The queue and the feed come before the connection, because sessions made from its events are
  // given these channels. The closer needs the connection and can follow it: page events begin
  // only after the calls below ask for them.
  channels_->page_events = std::make_shared<MainLoopQueue>();
  channels_->network = std::make_shared<NetworkFeed>();
  // Both callbacks hold a bare pointer to this object, while the connection is shared and may have
  // other owners. The destructor therefore has to shut it down before the members go.
  channels_->connection = std::make_shared<DevToolsConnection>(
      std::move(command_fd), std::move(reply_fd), [this](ProtocolEvent&& event) { OnEvent(std::move(event)); },
      [this](const std::string& reason) { OnClosed(reason); });
  channels_->closer = std::make_shared<PageCloser>(channels_->connection, channels_->page_events);

  // Doubles as the test that Chromium is up. This call and the three below each get the full
  // start_timeout, so a slow start can take up to four times that long.
  Reply version = Call("Browser.getVersion", {}, settings.start_timeout);
  if (!version.ok()) {
    *error = "Chromium did not answer: " + version.error;
    return false;
  }
  product_ = StringField(version.result, "product");
  user_agent_ = StringField(version.result, "userAgent");
  // waitForDebuggerOnStart holds new pages until their domains are enabled; OnAttached also tells
  // our pages from older ones by it. With flatten, messages of all sessions share this connection
  // and carry a session id, which OnEvent routes by.
  for (auto& [method, params] : std::vector<std::pair<std::string, nlohmann::json>>{
           {"Target.setDiscoverTargets", {{"discover", true}, {"filter", kPagesOnly}}},
           {"Target.setAutoAttach",
            {{"autoAttach", true}, {"waitForDebuggerOnStart", true}, {"flatten", true}, {"filter", kPagesOnly}}},
           {"Browser.setDownloadBehavior", {{"behavior", "deny"}}},
       }) {
    Reply reply = Call(method, std::move(params), settings.start_timeout);
    if (!reply.ok()) {
      *error = method + ": " + reply.error;
      return false;
    }
  }
  // From here on the destructor asks Chromium to close by itself; before, it goes straight to
  // ending the process.
  started_ = true;
  return true;
}

Browser::~Browser() {
  if (channels_->connection) {
    if (started_ && channels_->connection->IsOpen()) {
      // The reply is not looked at: whether or not it comes, the wait follows, and the reset below
      // ends a process that is still there.
      Call("Browser.close", {}, kCloseGrace);
      process_->WaitForExit(kCloseGrace);
    }
    channels_->connection->Shutdown();
  }
  process_.reset();  // kills what is left and removes the profile
  if (channels_->network) channels_->network->Shutdown();
  if (channels_->page_events) channels_->page_events->Shutdown();
}

// Returns the spare tab if there is one, else creates a page and waits for it. Must not run on the
// reader thread: the attachment it waits for is delivered there by OnAttached.
std::unique_ptr<Tab> Browser::OpenTab(TabListener* listener, std::string* error,
                                      std::chrono::milliseconds timeout) {
  if (std::shared_ptr<TabSession> spare = TakeSpareTab()) {
    auto tab = std::make_unique<Tab>(spare);
    tab->SetListener(listener);
    MakeSpareTabAfterLoad(spare->session_id());
    return tab;
  }
  // One deadline for all the steps: with a timeout of 10 s, a creation that takes 2 s leaves 8 s
  // for the attachment and the page's answer together.
  auto deadline = std::chrono::steady_clock::now() + timeout;
  Reply created = Call("Target.createTarget", {{"url", "about:blank"}}, timeout);
  std::string target_id = StringField(created.result, "targetId");
  if (!created.ok() || target_id.empty()) {
    *error = created.ok() ? "the browser made no tab" : created.error;
    return nullptr;
  }
  std::shared_ptr<TabSession> session;
  {
    std::unique_lock<std::mutex> guard(routes_lock_);
    // The attachment may come before or after the reply with the target id, so the map is tested
    // rather than a signal awaited. A closed connection ends the wait too; OnClosed wakes it.
    bool arrived = unclaimed_arrived_.wait_until(guard, deadline, [&] {
      return unclaimed_.count(target_id) != 0 || !channels_->connection->IsOpen();
    });
    // If the wait succeeded and there is still no entry, the connection has closed; if it failed,
    // the time ran out.
    if (!arrived || unclaimed_.count(target_id) == 0) {
      *error = arrived ? CloseReason() : "the new tab was not attached in time";
      return nullptr;
    }
    session = std::move(unclaimed_[target_id]);
    // Only the claim ends here. The session stays in by_session_ and by_target_, so its events
    // keep reaching it.
    unclaimed_.erase(target_id);
  }
  auto tab = std::make_unique<Tab>(session);
  // Set while the page is still paused, so that the listener is in place before the page can do
  // anything.
  tab->SetListener(listener);
  session->Resume();
  // The domains were enabled while the page was paused; their agents answer
  // only once it runs. A navigation started before that would go unseen.
  Reply ready = session->Call("Page.enable", {}, std::chrono::duration_cast<std::chrono::milliseconds>(
                                                     deadline - std::chrono::steady_clock::now()));
  if (!ready.ok()) {
    *error = ready.error;
    return nullptr;
  }
  MakeSpareTabAfterLoad(session->session_id());
  return tab;
}

// Turning it off closes a finished spare here; one still being made is closed by StartSpareTab,
// which looks at keep_spare_ again. Turning it on starts a spare at once, without waiting for a
// load.
void Browser::KeepSpareTab(bool keep) {
  std::shared_ptr<TabSession> closed;
  {
    std::lock_guard<std::mutex> guard(routes_lock_);
    keep_spare_ = keep;
    spare_after_load_of_.clear();
    if (!keep) closed = std::move(spare_);
  }
  if (closed) closed->CloseTarget();
  MakeSpareTab();
}

std::shared_ptr<TabSession> Browser::TakeSpareTab() {
  std::lock_guard<std::mutex> guard(routes_lock_);
  std::shared_ptr<TabSession> spare = std::move(spare_);
  spare_.reset();
  // A spare whose page went (crashed, closed) is no tab to hand out.
  if (spare && by_session_.count(spare->session_id()) == 0) return nullptr;
  return spare;
}

bool Browser::ClosesPending() { return channels_->closer->Pending(); }

// True in both stages, while the spare is being made and while it waits for a tab's load to end.
// Once the connection is closed neither can finish, so the answer is false.
bool Browser::SpareTabPending() {
  std::lock_guard<std::mutex> guard(routes_lock_);
  return (spare_on_its_way_ || !spare_after_load_of_.empty()) && channels_->connection->IsOpen();
}

// Just one tab is waited for, the latest: if A and then B are opened, B replaces A, and the end of
// A's load no longer starts a spare.
void Browser::MakeSpareTabAfterLoad(const std::string& session_id) {
  {
    std::lock_guard<std::mutex> guard(routes_lock_);
    if (!keep_spare_ || spare_on_its_way_ || spare_) return;
    // A tab already gone leaves no load to wait for.
    if (by_session_.count(session_id) != 0) {
      spare_after_load_of_ = session_id;
      return;
    }
  }
  MakeSpareTab();
}

// The id of a page's main frame equals its target id, so the loads of embedded frames are passed
// over.
void Browser::WatchForLoadEnd(const ProtocolEvent& event, const TabSession& session) {
  if (event.method != "Page.frameStoppedLoading" ||
      StringField(event.params, "frameId") != session.target_id())
    return;
  channels_->closer->LoadEnded(event.session_id);
  {
    std::lock_guard<std::mutex> guard(routes_lock_);
    // The event's session id is not empty here, so an empty mark, meaning no tab is waited for,
    // never matches.
    if (spare_after_load_of_ != event.session_id) return;
    spare_after_load_of_.clear();
  }
  MakeSpareTab();
}

void Browser::MakeSpareTab() {
  {
    std::lock_guard<std::mutex> guard(routes_lock_);
    // Tested and marked under one lock, so that two threads cannot both start a spare. Callers
    // must have released routes_lock_, which is not recursive.
    if (!keep_spare_ || spare_on_its_way_ || spare_ || !channels_->connection->IsOpen()) return;
    spare_after_load_of_.clear();
    spare_on_its_way_ = true;
  }
  // Sent with a callback instead of waiting for the reply, since this also runs on the reader
  // thread, which brings the replies.
  channels_->connection->Send("Target.createTarget", {{"url", "about:blank"}}, "", [this](Reply&& created) {
    std::string target_id = StringField(created.result, "targetId");
    std::shared_ptr<TabSession> session;
    {
      std::lock_guard<std::mutex> guard(routes_lock_);
      if (!created.ok() || target_id.empty()) {
        // Cleared so that a later call can try again.
        spare_on_its_way_ = false;
        return;
      }
      // Its attachment may have come before this reply.
      auto attached = unclaimed_.find(target_id);
      if (attached == unclaimed_.end()) {
        // Left for OnAttached to find. This side looks in unclaimed_ and then sets spare_target_
        // under one lock; OnAttached fills unclaimed_ first and then reads spare_target_.
        // Whichever comes second sees what the first left.
        spare_target_ = target_id;
        return;
      }
      session = std::move(attached->second);
      unclaimed_.erase(attached);
    }
    StartSpareTab(std::move(session));
  });
}

void Browser::StartSpareTab(std::shared_ptr<TabSession> session) {
  session->Resume();
  // Ready once its page agent answers, as OpenTab waits for it.
  session->Send("Page.enable", {}, [this, session](Reply&& ready) {
    bool close = false;
    {
      std::lock_guard<std::mutex> guard(routes_lock_);
      spare_on_its_way_ = false;
      // Things may have changed while the page was starting: it is closed if it failed to answer,
      // if spares are no longer wanted or if there is one already.
      if (ready.ok() && keep_spare_ && !spare_) {
        spare_ = session;
      } else {
        close = true;
      }
    }
    if (close) session->CloseTarget();
  });
}

// The result says whether the browser is still running, not whether each page took the options.
bool Browser::SetRequestOptions(const RequestOptions& options) {
  std::vector<std::shared_ptr<TabSession>> sessions;
  {
    std::lock_guard<std::mutex> guard(routes_lock_);
    // Stored and the sessions listed under one lock, the same under which OnAttached enables and
    // registers a page. A new page thus either starts with the new options or is in this list.
    request_options_ = options;
    for (auto& [id, session] : by_session_) sessions.push_back(session);
  }
  for (auto& session : sessions) session->ApplyRequestOptions(options);
  return IsRunning();
}

void Browser::SetNetworkListener(NetworkListener* listener) { channels_->network->SetListener(listener); }

// The empty session id addresses the browser itself, not a page.
Reply Browser::Call(const std::string& method, nlohmann::json params, std::chrono::milliseconds timeout) {
  return channels_->connection->Call(method, std::move(params), "", timeout);
}

// Creates a hidden page, attaches to it, makes the one call there and has the page closed, all
// within one timeout. The reply returned is that of the first step that failed, else the call's
// own.
Reply Browser::CallOnHiddenPage(const std::string& method, nlohmann::json params,
                                 std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  Reply created = Call("Target.createTarget", {{"url", "about:blank"}, {"hidden", true}}, timeout);
  const std::string target_id = StringField(created.result, "targetId");
  if (!created.ok() || target_id.empty()) {
    if (created.ok()) created.error = "the browser made no page";
    return created;
  }
  {
    // Before attaching: the attachment's event must find the page ours.
    std::lock_guard<std::mutex> guard(routes_lock_);
    // Makes OnAttached pass the page over, so that it never becomes a tab. The entry goes when the
    // page is reported detached or destroyed.
    hidden_pages_.insert(target_id);
  }
  Reply attached = Call("Target.attachToTarget", {{"targetId", target_id}, {"flatten", true}}, CallTimeLeft(deadline));
  const std::string session_id = StringField(attached.result, "sessionId");
  Reply reply = attached;
  if (attached.ok() && session_id.empty()) reply.error = "the browser gave no session for the page";
  if (!session_id.empty()) reply = channels_->connection->Call(method, std::move(params), session_id, CallTimeLeft(deadline));
  // Nobody waits for the page to go; its end is reported as an event.
  channels_->connection->Send("Target.closeTarget", {{"targetId", target_id}}, "");
  return reply;
}

bool Browser::IsRunning() const { return channels_->connection && channels_->connection->IsOpen(); }

std::string Browser::CloseReason() const {
  return channels_->connection ? channels_->connection->CloseReason() : "the browser was not started";
}

pid_t Browser::process_id() const { return process_ ? process_->pid() : -1; }

// Takes routes_lock_ itself, so it must not be called with the lock held. Gives null for an
// unknown id.
std::shared_ptr<TabSession> Browser::SessionForTarget(const std::string& target_id) {
  std::lock_guard<std::mutex> guard(routes_lock_);
  auto it = by_target_.find(target_id);
  return it == by_target_.end() ? nullptr : it->second;
}

// Reader thread from here on.

void Browser::OnEvent(ProtocolEvent&& event) {
  if (!event.session_id.empty()) {
    std::shared_ptr<TabSession> session;
    {
      // The session is copied out so that it stays alive, and the lock is free, while its handlers
      // run; WatchForLoadEnd takes the lock again.
      std::lock_guard<std::mutex> guard(routes_lock_);
      auto it = by_session_.find(event.session_id);
      if (it != by_session_.end()) session = it->second;
    }
    if (session) {
      // Has to come first, as HandleEvent is given the event by move.
      WatchForLoadEnd(event, *session);
      session->HandleEvent(std::move(event));
    }
    return;
  }
  const nlohmann::json& params = event.params;
  if (event.method == "Target.attachedToTarget") {
    OnAttached(params);
  } else if (event.method == "Target.detachedFromTarget") {
    ForgetHiddenPage(StringField(params, "targetId"));
    OnDetached(StringField(params, "sessionId"), "the page was closed");
  } else if (event.method == "Target.targetInfoChanged") {
    const nlohmann::json& info = Field(params, "targetInfo");
    if (auto session = SessionForTarget(StringField(info, "targetId"))) session->HandleTargetInfo(info);
  } else if (event.method == "Target.targetDestroyed") {
    // Forgotten here as well as on detaching; erasing an id that is already gone does nothing.
    ForgetHiddenPage(StringField(params, "targetId"));
    channels_->closer->Closed(StringField(params, "targetId"));
  } else if (event.method == "Target.targetCrashed") {
    if (auto session = SessionForTarget(StringField(params, "targetId"))) session->HandleGone("the page crashed");
  }
}

void Browser::OnAttached(const nlohmann::json& params) {
  const nlohmann::json& info = Field(params, "targetInfo");
  std::string session_id = StringField(params, "sessionId");
  std::string target_id = StringField(info, "targetId");
  {
    std::lock_guard<std::mutex> guard(routes_lock_);
    if (hidden_pages_.count(target_id) != 0) return;
  }
  if (!BoolField(params, "waitingForDebugger")) {
    // A page that was there before us (Chromium's first tab): not ours.
    channels_->connection->Send("Target.detachFromTarget", {{"sessionId", session_id}}, "");
    return;
  }
  auto session = std::make_shared<TabSession>(*channels_, target_id, session_id);
  // Null when no page of ours opened this one; it is then a page that OpenTab or MakeSpareTab
  // asked for.
  std::shared_ptr<TabSession> opener = SessionForTarget(StringField(info, "openerId"));
  {
    std::lock_guard<std::mutex> guard(routes_lock_);
    // Under the lock so that SetRequestOptions cannot change the options between this and the
    // registration below.
    session->EnableDomains(request_options_);
    by_session_[session_id] = session;
    by_target_[target_id] = session;
    if (!opener) unclaimed_[target_id] = session;
  }
  if (!opener) {
    std::shared_ptr<TabSession> spare;
    {
      std::lock_guard<std::mutex> guard(routes_lock_);
      if (!spare_target_.empty() && spare_target_ == target_id) {
        spare_target_.clear();
        spare = std::move(unclaimed_[target_id]);
        unclaimed_.erase(target_id);
      }
    }
    if (spare) {
      StartSpareTab(std::move(spare));
      return;
    }
    // Wakes every waiting OpenTab, as each looks for a target id of its own.
    unclaimed_arrived_.notify_all();
    return;
  }
  // A page waiting to be closed opens nothing.
  if (opener->retired()) {
    session->Veto();
    return;
  }
  // Page.windowOpen reached the opener just before this attachment.
  TabSession::WindowOpen window = opener->TakeWindowOpen().value_or(TabSession::WindowOpen{StringField(info, "url")});
  // The listener is called on the main loop, not on this thread. The opener's tab may be gone by
  // then, so handle and listener are tested there; the captured pointers keep both sessions alive
  // until it has run.
  opener->PostToMainLoop([opener, session, window] {
    NewWindowRequest request(session, window.url, window.user_gesture);
    if (opener->handle() != nullptr && opener->listener() != nullptr) {
      opener->listener()->OnNewWindow(*opener->handle(), request);
    }
  });
}

void Browser::OnDetached(const std::string& session_id, const std::string& reason) {
  std::shared_ptr<TabSession> session;
  {
    std::lock_guard<std::mutex> guard(routes_lock_);
    auto it = by_session_.find(session_id);
    // Sessions that were never registered end here, such as those of hidden pages.
    if (it == by_session_.end()) return;
    session = it->second;
    by_session_.erase(it);
    by_target_.erase(session->target_id());
    unclaimed_.erase(session->target_id());
  }
  session->HandleGone(reason);
  // A page that is gone reports no end of loading, so the closer is told of it here, before it
  // hears that the page has closed.
  channels_->closer->LoadEnded(session_id);
  channels_->closer->Closed(session->target_id());
  bool spare_waited_for_it = false;
  {
    std::lock_guard<std::mutex> guard(routes_lock_);
    spare_waited_for_it = spare_after_load_of_ == session_id;
  }
  // The tab's load will never end now, so the spare is made at once; otherwise SpareTabPending
  // would stay true.
  if (spare_waited_for_it) MakeSpareTab();
}

void Browser::ForgetHiddenPage(const std::string& target_id) {
  std::lock_guard<std::mutex> guard(routes_lock_);
  hidden_pages_.erase(target_id);
}

void Browser::OnClosed(const std::string& reason) {
  std::vector<std::shared_ptr<TabSession>> sessions;
  {
    std::lock_guard<std::mutex> guard(routes_lock_);
    for (auto& [id, session] : by_session_) sessions.push_back(session);
  }
  // The connection is no longer open, so a waiting OpenTab gives up at once with the reason
  // instead of using up its timeout.
  unclaimed_arrived_.notify_all();
  for (auto& session : sessions) session->HandleGone(reason);
}

}  // namespace browser
