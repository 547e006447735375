#pragma once
// The state behind one Tab, shared between the reader thread (which routes
// the session's events here), the main loop (which calls the listener) and
// any thread that calls into the tab. Internal to the browser layer.
//
// Threads: Handle* run on the reader thread and only queue work for the
// other two; Attach, SetListener and Detach run on the main loop; the rest
// on any thread.

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "browser/devtools_connection.h"
#include "browser/main_loop_queue.h"
#include "browser/network_feed.h"
#include "browser/page_closer.h"
#include "browser/tab_listener.h"

namespace browser {

struct RequestOptions;

// Binary data of the protocol (pictures) travels as base64.
std::string DecodeBase64(const std::string& text);

// What every session of one browser shares.
struct BrowserChannels {
  std::shared_ptr<DevToolsConnection> connection;
  std::shared_ptr<MainLoopQueue> page_events;
  std::shared_ptr<NetworkFeed> network;
  std::shared_ptr<PageCloser> closer;
};

class TabSession : public std::enable_shared_from_this<TabSession> {
 public:
  struct WindowOpen {
    std::string url;
    bool user_gesture = false;
  };

  TabSession(BrowserChannels channels, std::string target_id, std::string session_id);

  const std::string& target_id() const { return target_id_; }
  const std::string& session_id() const { return session_id_; }

  // Reader thread; the page is still paused.
  void EnableDomains(const RequestOptions& options);
  void HandleEvent(ProtocolEvent&& event);
  void HandleTargetInfo(const nlohmann::json& target_info);
  void HandleGone(const std::string& reason);
  // The oldest window this page asked for that has not arrived yet.
  std::optional<WindowOpen> TakeWindowOpen();

  // Any thread. On the main loop's thread a call gives up, with "the page
  // waits for an answer of this thread", once the page has waited that long
  // for the main loop to answer one of its questions (a navigation to let
  // go on, a dialog, a login): Chromium holds the session's commands behind
  // such a question, so the call could only end at its time-out, and the
  // window would hang that long. Once CloseTarget was sent, a call (from any
  // thread) fails with "the page was closed": Chromium answers no command
  // sent to a page it is closing.
  Reply Call(std::string_view method, nlohmann::json params, std::chrono::milliseconds timeout);
  void Send(std::string_view method, nlohmann::json params, DevToolsConnection::ReplyHandler on_reply = {});
  void Resume();
  // Without waiting: Chromium answers these only once a navigation paused
  // before its request goes on, and takes them in order before it does.
  void ApplyRequestOptions(const RequestOptions& options);
  void CloseTarget();
  // The tab was dropped: the page stops loading, runs no more script and is
  // closed by the browser's PageCloser. A call then fails as once
  // CloseTarget was sent; the page's new requests, questions and windows no
  // longer reach the program.
  void Retire();
  bool retired() const { return retired_; }
  // A navigation of the page was asked for, or ended without a load.
  void NoteLoadStarted() { channels_.closer->LoadStarted(session_id_); }
  void NoteLoadEnded() { channels_.closer->LoadEnded(session_id_); }
  // Closes a window before any request of it is made.
  void Veto();
  bool IsOpen() const { return channels_.connection->IsOpen(); }
  std::string url() const;
  // An isolated world of the frame, made once per document.
  std::optional<int> IsolatedWorld(const std::string& frame_id, std::chrono::milliseconds timeout,
                                   std::string* error);
  void ForgetIsolatedWorld(const std::string& frame_id);
  // Runs call with the tab and its listener on the main loop, in event order,
  // when both are still there by then.
  void PostToOwner(std::function<void(Tab&, TabListener&)> call);
  // Queues any closure behind the events already posted.
  void PostToMainLoop(std::function<void()> closure);

  // Main loop.
  void Attach(Tab* handle, TabListener* listener);
  void SetListener(TabListener* listener) { listener_ = listener; }
  void Detach();
  Tab* handle() const { return handle_; }
  TabListener* listener() const { return listener_; }
  // See Tab::navigation_issued_at and Tab::load_event_at.
  double navigation_issued_at() const { return navigation_issued_at_; }
  double load_event_at() const { return load_event_at_; }

 private:
  // Posts a question of the page that the main loop answers, counted while
  // it waits; see Call.
  void AskMainLoop(std::function<void()> answer);
  void NoteDocumentRequest(const nlohmann::json& params);
  void OnRequestPaused(const nlohmann::json& params);
  nlohmann::json HeadersToSend(const nlohmann::json& request_headers);
  void OnFrameNavigated(const nlohmann::json& params);
  void OnFrameStoppedLoading(const nlohmann::json& params);
  void OnDialogOpening(const nlohmann::json& params);
  void OnAuthRequired(const nlohmann::json& params);
  void OnScreencastFrame(const nlohmann::json& params);
  void AskForTitle();

  BrowserChannels channels_;
  const std::string target_id_;
  const std::string session_id_;

  // Main loop only.
  Tab* handle_ = nullptr;
  TabListener* listener_ = nullptr;
  double navigation_issued_at_ = 0;
  double load_event_at_ = 0;

  // Reader thread only.
  std::map<std::string, FrameInfo> frames_;
  // When the browser issued each top-level document request that the page
  // has not asked about yet, by request id.
  std::map<std::string, double> document_issued_at_;
  std::string title_;
  bool gone_ = false;

  std::atomic<bool> vetoed_{false};
  std::atomic<bool> closing_{false};  // CloseTarget sent, or retired
  std::atomic<bool> retired_{false};
  std::atomic<int> questions_waiting_{0};

  mutable std::mutex lock_;  // guards the members below
  std::deque<WindowOpen> window_opens_;
  std::map<std::string, int> isolated_worlds_;  // frame id -> execution context
  std::string url_;
  std::map<std::string, std::string> extra_headers_;
  std::set<std::string> replaced_header_names_;  // extra headers of earlier options
};

}  // namespace browser
