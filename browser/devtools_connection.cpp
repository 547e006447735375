/*
 * Sends JSON commands with rising ids and matches each reply to its caller by id. Call and Send
 * enter a PendingCall in pending_ and then write; the reader thread cuts the incoming stream into
 * messages, completes the call a reply names and hands events to on_event_. Taking an entry out of
 * pending_ gives the sole right to complete it, which settles races between a reply, a time-out
 * and a close. MarkClosed fails whatever is still waiting.
 */
#include "browser/devtools_connection.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "browser/json_fields.h"

namespace browser {

// Shared by the caller and the thread that ends the call, so either may let go first. A Call waits
// for done; a Send has a handler instead, which runs on the completing thread without this lock.
struct DevToolsConnection::PendingCall {
  std::mutex lock;
  std::condition_variable done_signal;
  bool done = false;
  Reply reply;
  ReplyHandler handler;  // set for Send, empty for Call

  void Complete(Reply&& outcome) {
    if (handler) {
      handler(std::move(outcome));
      return;
    }
    std::lock_guard<std::mutex> guard(lock);
    reply = std::move(outcome);
    done = true;
    done_signal.notify_all();
  }
};

namespace {

Reply ErrorReply(std::string text) {
  Reply reply;
  reply.error = std::move(text);
  return reply;
}

int RemainingMs(std::chrono::steady_clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

// Writing into a pipe whose reader died raises SIGPIPE, which would end the
// whole program. The signal is blocked for this thread only while writing
// and a pending one is consumed before it is unblocked again.
class SigpipeSuppressor {
 public:
  SigpipeSuppressor() {
    sigemptyset(&pipe_set_);
    sigaddset(&pipe_set_, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    was_pending_ = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipe_set_, &old_mask_);
  }
  ~SigpipeSuppressor() {
    // A SIGPIPE that was pending before this object existed is left for its owner; only one raised
    // by our own write is taken out.
    if (raised_ && !was_pending_) {
      timespec zero = {0, 0};
      while (sigtimedwait(&pipe_set_, nullptr, &zero) < 0 && errno == EINTR) {
      }
    }
    pthread_sigmask(SIG_SETMASK, &old_mask_, nullptr);
  }
  void NoteRaised() { raised_ = true; }

 private:
  sigset_t pipe_set_;
  sigset_t old_mask_;
  bool was_pending_ = false;
  bool raised_ = false;
};

}  // namespace

DevToolsConnection::DevToolsConnection(UniqueFd command_fd, UniqueFd reply_fd, EventHandler on_event,
                                       ClosedHandler on_closed)
    : command_fd_(std::move(command_fd)),
      reply_fd_(std::move(reply_fd)),
      wake_fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      on_event_(std::move(on_event)),
      on_closed_(std::move(on_closed)) {
  // A browser that stops reading must not block a caller past its time-out.
  ::fcntl(command_fd_.get(), F_SETFL, ::fcntl(command_fd_.get(), F_GETFL) | O_NONBLOCK);
  reader_ = std::thread([this] { ReaderLoop(); });
}

DevToolsConnection::~DevToolsConnection() { Shutdown(); }

void DevToolsConnection::Shutdown() {
  // The order matters: the flag stops events from messages already read, the wake-up ends the
  // poll, and the join comes before MarkClosed. The reader never reads the eventfd, so a wake-up
  // written before it polls is still seen.
  shutting_down_ = true;
  if (wake_fd_.valid()) {
    uint64_t one = 1;
    [[maybe_unused]] ssize_t written = ::write(wake_fd_.get(), &one, sizeof one);
  }
  if (reader_.joinable() && reader_.get_id() != std::this_thread::get_id()) reader_.join();
  MarkClosed("the connection to the browser was shut down");
}

std::string DevToolsConnection::CloseReason() const {
  std::lock_guard<std::mutex> guard(pending_lock_);
  return close_reason_;
}

int DevToolsConnection::Register(std::shared_ptr<PendingCall> call) {
  std::lock_guard<std::mutex> guard(pending_lock_);
  // Checked under the lock MarkClosed holds while it sets closed_ and empties pending_: a call is
  // either refused here or failed there, never left waiting. Ids start at 1, so -1 is free.
  if (closed_) return -1;
  int id = next_id_++;
  pending_[id] = std::move(call);
  return id;
}

// Null means that another thread took the call and completes it; whoever gets null must not
// complete it too.
std::shared_ptr<DevToolsConnection::PendingCall> DevToolsConnection::Unregister(int id) {
  std::lock_guard<std::mutex> guard(pending_lock_);
  auto it = pending_.find(id);
  if (it == pending_.end()) return nullptr;
  std::shared_ptr<PendingCall> call = std::move(it->second);
  pending_.erase(it);
  return call;
}

namespace {

std::string CommandText(int id, std::string_view method, nlohmann::json params, std::string_view session_id) {
  nlohmann::json message = {{"id", id}, {"method", method}, {"params", std::move(params)}};
  if (!message["params"].is_object()) message["params"] = nlohmann::json::object();
  if (!session_id.empty()) message["sessionId"] = session_id;
  std::string text = DumpJson(message);
  text.push_back('\0');
  return text;
}

}  // namespace

Reply DevToolsConnection::Call(std::string_view method, nlohmann::json params, std::string_view session_id,
                               std::chrono::milliseconds timeout) {
  return Call(method, std::move(params), session_id, timeout, GiveUp());
}

Reply DevToolsConnection::Call(std::string_view method, nlohmann::json params, std::string_view session_id,
                               std::chrono::milliseconds timeout, const GiveUp& give_up) {
  constexpr std::chrono::milliseconds kGiveUpCheck{10};
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  auto call = std::make_shared<PendingCall>();
  // Registered before writing, since the reply may reach the reader before Write returns.
  int id = Register(call);
  if (id < 0) return ErrorReply(CloseReason());
  std::string error;
  if (!Write(CommandText(id, method, std::move(params), session_id), deadline, &error)) {
    Unregister(id);
    return ErrorReply(error);
  }
  std::unique_lock<std::mutex> guard(call->lock);
  for (;;) {
    // With give_up the wait is cut into 10 ms slices: a 25 ms time-out wakes at about 10, 20 and
    // 25, asking give_up at the first two and reporting the time-out at the last.
    const auto until = give_up ? std::min(deadline, std::chrono::steady_clock::now() + kGiveUpCheck) : deadline;
    if (call->done_signal.wait_until(guard, until, [&] { return call->done; })) break;
    std::optional<std::string> reason;
    if (std::chrono::steady_clock::now() >= deadline) {
      reason = "no reply to " + std::string(method) + " within the time-out";
    } else {
      // give_up runs unlocked so that the reader can complete the call meanwhile; if the wait goes
      // on, its predicate sees such a reply at once.
      guard.unlock();
      reason = give_up();
      guard.lock();
      if (!reason) continue;
    }
    guard.unlock();
    if (Unregister(id)) return ErrorReply(*reason);
    // The reply was being resolved while we gave up: it is ours after all.
    guard.lock();
    call->done_signal.wait(guard, [&] { return call->done; });
    break;
  }
  return std::move(call->reply);
}

void DevToolsConnection::Send(std::string_view method, nlohmann::json params, std::string_view session_id,
                              ReplyHandler on_reply) {
  auto call = std::make_shared<PendingCall>();
  call->handler = on_reply ? std::move(on_reply) : [](Reply&&) {};
  int id = Register(call);
  if (id < 0) {
    call->Complete(ErrorReply(CloseReason()));
    return;
  }
  std::string error;
  // Limits only the writing; the reply has no time-out, and on_reply waits until it comes or the
  // connection closes.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  if (!Write(CommandText(id, method, std::move(params), session_id), deadline, &error)) {
    // MarkClosed may have failed this call already; Unregister then gives null and the handler
    // does not run twice.
    if (auto unsent = Unregister(id)) unsent->Complete(ErrorReply(error));
  }
}

bool DevToolsConnection::Write(const std::string& message, std::chrono::steady_clock::time_point deadline,
                               std::string* error) {
  // Held for the whole message so that two callers' bytes never mix. The descriptor does not
  // block, so a write may take only a part: with 65536 of 100000 bytes gone, the next one offers
  // the remaining 34464.
  std::lock_guard<std::mutex> guard(write_lock_);
  SigpipeSuppressor no_sigpipe;
  size_t done = 0;
  while (done < message.size()) {
    if (closed_) {
      *error = CloseReason();
      return false;
    }
    ssize_t written = ::write(command_fd_.get(), message.data() + done, message.size() - done);
    if (written > 0) {
      done += static_cast<size_t>(written);
      continue;
    }
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && errno == EAGAIN) {
      pollfd out = {command_fd_.get(), POLLOUT, 0};
      int ready = ::poll(&out, 1, RemainingMs(deadline));
      if (ready > 0 || (ready < 0 && errno == EINTR)) continue;
      // Part of a message may be in the pipe: the stream cannot be trusted.
      MarkClosed("the browser stopped reading its commands");
      *error = CloseReason();
      return false;
    }
    if (errno == EPIPE) no_sigpipe.NoteRaised();
    MarkClosed(std::string("the pipe to the browser broke: ") + std::strerror(errno));
    *error = CloseReason();
    return false;
  }
  return true;
}

void DevToolsConnection::ReaderLoop() {
  std::string buffer;
  size_t scanned = 0;
  std::vector<char> chunk(1 << 16);
  std::string reason = "the browser closed the connection";
  for (;;) {
    pollfd fds[2] = {{reply_fd_.get(), POLLIN, 0}, {wake_fd_.get(), POLLIN, 0}};
    int ready = ::poll(fds, 2, -1);
    if (ready < 0) {
      if (errno == EINTR) continue;
      reason = std::string("poll: ") + std::strerror(errno);
      break;
    }
    if (fds[1].revents != 0) return;  // shutdown: Shutdown() fails the calls
    ssize_t got = ::read(reply_fd_.get(), chunk.data(), chunk.size());
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got <= 0) {
      if (got < 0) reason = std::string("read: ") + std::strerror(errno);
      break;
    }
    buffer.append(chunk.data(), static_cast<size_t>(got));
    size_t start = 0;
    // A chunk may hold several messages or a part of one. From {"a":1}, NUL, {"b" the first 7
    // bytes are handled, start becomes 8, and the 4 bytes left stay in buffer with scanned at 4,
    // so the next search begins at the new bytes.
    for (size_t end; (end = buffer.find('\0', scanned)) != std::string::npos; scanned = start) {
      HandleMessage(std::string_view(buffer).substr(start, end - start));
      start = end + 1;
    }
    buffer.erase(0, start);
    scanned = buffer.size();
  }
  MarkClosed(reason);
  // Shutdown waits for this thread, so the handler's owner is still there.
  if (on_closed_) on_closed_(reason);
}

void DevToolsConnection::HandleMessage(std::string_view text) {
  nlohmann::json message = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  // Text that does not parse yields a discarded value, which is not an object, and is dropped
  // here.
  if (!message.is_object()) return;
  const nlohmann::json& id = Field(message, "id");
  if (id.is_number_integer()) {
    std::shared_ptr<PendingCall> call = Unregister(id.get<int>());
    if (!call) return;  // a call that gave up waiting
    Reply reply;
    if (message.contains("error")) {
      const nlohmann::json& error = Field(message, "error");
      reply.error = StringField(error, "message", "protocol error");
      std::string data = StringField(error, "data");
      if (!data.empty()) reply.error += ": " + data;
    } else if (Field(message, "result").is_object()) {
      reply.result = std::move(message["result"]);
    }
    call->Complete(std::move(reply));
    return;
  }
  if (!on_event_ || shutting_down_) return;
  ProtocolEvent event;
  event.method = StringField(message, "method");
  if (event.method.empty()) return;
  event.session_id = StringField(message, "sessionId");
  if (message.contains("params")) event.params = std::move(message["params"]);
  on_event_(std::move(event));
}

void DevToolsConnection::MarkClosed(const std::string& reason) {
  std::map<int, std::shared_ptr<PendingCall>> failed;
  {
    std::lock_guard<std::mutex> guard(pending_lock_);
    if (closed_) return;
    closed_ = true;
    close_reason_ = reason;
    failed.swap(pending_);
  }
  // Done after pending_lock_ is released, as a handler may call Send, whose Register takes the
  // same lock.
  for (auto& [id, call] : failed) call->Complete(ErrorReply(reason));
}

// With 250.7 ms left it gives 250; 40 ms past the deadline the difference is -40 and 1 is
// returned.
std::chrono::milliseconds CallTimeLeft(std::chrono::steady_clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  return std::max(left, std::chrono::milliseconds(1));
}

}  // namespace browser
