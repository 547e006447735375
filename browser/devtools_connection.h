#pragma once
// The DevTools protocol over Chromium's pipe: JSON messages ended by a NUL
// byte. One reader thread owns the incoming side: it resolves replies itself,
// so a caller may wait for its reply on any thread without a main loop, and
// hands every event to the event handler. Calls may be made from any thread,
// each with its own time-out.
//
// When the pipe breaks (Chromium died or closed) or the object is destroyed,
// every waiting call ends with an error at once, later calls fail at once, and
// the closed handler runs once on the reader thread (not at destruction).
// The handlers run on the reader thread: they must not block on anything the
// reader thread itself would have to deliver.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "browser/unique_fd.h"

namespace browser {

// The outcome of one call: the result object, or an error text.
struct Reply {
  nlohmann::json result = nlohmann::json::object();
  std::string error;
  bool ok() const { return error.empty(); }
};

// What is left of a time-out for the next call of a sequence; never zero,
// so a late step still fails as a time-out rather than being skipped.
std::chrono::milliseconds CallTimeLeft(std::chrono::steady_clock::time_point deadline);

struct ProtocolEvent {
  std::string session_id;  // empty for browser-level events
  std::string method;
  nlohmann::json params;
};

class DevToolsConnection {
 public:
  using EventHandler = std::function<void(ProtocolEvent&&)>;
  using ClosedHandler = std::function<void(const std::string& reason)>;
  using ReplyHandler = std::function<void(Reply&&)>;

  // Starts the reader thread on reply_fd; commands go to command_fd.
  DevToolsConnection(UniqueFd command_fd, UniqueFd reply_fd, EventHandler on_event, ClosedHandler on_closed);
  ~DevToolsConnection();
  DevToolsConnection(const DevToolsConnection&) = delete;
  DevToolsConnection& operator=(const DevToolsConnection&) = delete;

  // Sends a command and waits up to timeout for its reply. A protocol error
  // reply, a broken pipe and the time-out all end up in Reply::error.
  Reply Call(std::string_view method, nlohmann::json params, std::string_view session_id,
             std::chrono::milliseconds timeout);

  // Asked every few milliseconds while a call waits: a text gives the call
  // up with that error, nothing lets it wait on. Runs on the calling thread.
  using GiveUp = std::function<std::optional<std::string>()>;
  // As above, and ends early when give_up says so; a reply that comes later
  // is dropped.
  Reply Call(std::string_view method, nlohmann::json params, std::string_view session_id,
             std::chrono::milliseconds timeout, const GiveUp& give_up);

  // Sends a command without waiting. on_reply (optional) runs on the reader
  // thread when the reply comes, or on the calling thread at once when the
  // command cannot be sent.
  void Send(std::string_view method, nlohmann::json params, std::string_view session_id,
            ReplyHandler on_reply = {});

  // Stops the reader thread and fails every waiting call; the handlers are
  // not called afterwards. Idempotent; the destructor does it too.
  void Shutdown();

  bool IsOpen() const { return !closed_.load(); }
  std::string CloseReason() const;

 private:
  struct PendingCall;

  bool Write(const std::string& message, std::chrono::steady_clock::time_point deadline, std::string* error);
  int Register(std::shared_ptr<PendingCall> call);
  std::shared_ptr<PendingCall> Unregister(int id);
  void ReaderLoop();
  void HandleMessage(std::string_view text);
  void MarkClosed(const std::string& reason);

  UniqueFd command_fd_;
  UniqueFd reply_fd_;
  UniqueFd wake_fd_;  // an eventfd that ends the reader's poll at shutdown
  EventHandler on_event_;
  ClosedHandler on_closed_;

  std::mutex write_lock_;  // one message at a time on the pipe

  mutable std::mutex pending_lock_;  // guards next_id_, pending_, close_reason_
  int next_id_ = 1;
  std::map<int, std::shared_ptr<PendingCall>> pending_;
  std::string close_reason_;
  std::atomic<bool> closed_{false};
  std::atomic<bool> shutting_down_{false};

  std::thread reader_;
};

}  // namespace browser
