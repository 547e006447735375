#include "platform/window_directory.h"

#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/folders.h"

namespace platform {
namespace {

enum class RequestKind : uint8_t { kFind = 1, kOwns, kRestore, kPost, kSend, kCopyData };

struct Request {
  RequestKind kind = RequestKind::kFind;
  uint32_t window = 0;
  uint32_t message = 0;
  uint64_t wparam = 0;
  int64_t lparam = 0;
  std::string first;   // class name, or the copied bytes
  std::string second;  // title
};

struct Reply {
  bool ok = false;
  int64_t result = 0;
};

constexpr uint32_t kMaxRequestBytes = 16 * 1024 * 1024;
// Every exchange with a peer is bounded: a stopped or hung process of the
// user costs the others this long at most.
constexpr auto kRequestDeadline = std::chrono::seconds(2);
constexpr timeval kAnswerWait{2, 0};
// A message sent to a window is answered once the owner's window thread has
// taken it, and a healthy program may be busy a while (loading a page or a
// file): a message, such as a script's path, is not to be lost for that.
constexpr timeval kWindowThreadAnswerWait{30, 0};
// Connections whose request is still arriving; a further one pushes out the
// one that has been arriving longest, so slow peers cannot shut others out.
constexpr size_t kMostPendingClients = 32;
// Sent messages waiting for the window thread; a further one is refused.
constexpr size_t kMostWaitingSends = 64;
constexpr int kListenBacklog = 64;

std::atomic<int64_t> request_deadline_ms{
    std::chrono::duration_cast<std::chrono::milliseconds>(kRequestDeadline).count()};

// ---- wire form: little-endian fixed-width fields, texts with a u32 length

template <typename T>
void Put(std::string& out, T value) {
  out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

template <typename T>
bool Take(std::string_view& in, T& value) {
  if (in.size() < sizeof value) return false;
  std::memcpy(&value, in.data(), sizeof value);
  in.remove_prefix(sizeof value);
  return true;
}

bool TakeText(std::string_view& in, std::string& text) {
  uint32_t length = 0;
  if (!Take(in, length) || in.size() < length) return false;
  text.assign(in.substr(0, length));
  in.remove_prefix(length);
  return true;
}

std::string Encode(const Request& request) {
  std::string body;
  Put(body, static_cast<uint8_t>(request.kind));
  Put(body, request.window);
  Put(body, request.message);
  Put(body, request.wparam);
  Put(body, request.lparam);
  Put(body, static_cast<uint32_t>(request.first.size()));
  body += request.first;
  Put(body, static_cast<uint32_t>(request.second.size()));
  body += request.second;
  std::string frame;
  Put(frame, static_cast<uint32_t>(body.size()));
  return frame + body;
}

bool Decode(std::string_view in, Request& request) {
  uint8_t kind = 0;
  bool ok = Take(in, kind) && Take(in, request.window) && Take(in, request.message) && Take(in, request.wparam) &&
            Take(in, request.lparam) && TakeText(in, request.first) && TakeText(in, request.second);
  request.kind = static_cast<RequestKind>(kind);
  return ok && in.empty();
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

bool ReadAll(int fd, char* data, size_t size) {
  while (size > 0) {
    ssize_t got = recv(fd, data, size, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    data += got;
    size -= static_cast<size_t>(got);
  }
  return true;
}

// ---- peers

std::mutex peer_check_lock;
std::function<bool(uid_t)> peer_check;

bool PeerIsAccepted(int fd) {
  ucred credentials {};
  socklen_t length = sizeof credentials;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) return false;
  std::lock_guard guard(peer_check_lock);
  return peer_check ? peer_check(credentials.uid) : credentials.uid == getuid();
}

std::filesystem::path DirectoryFolder() {
  auto runtime = RuntimeFolder();
  if (runtime.empty()) return {};
  std::error_code ignored;
  std::filesystem::create_directory(runtime / "windows", ignored);
  return runtime / "windows";
}

sockaddr_un AddressOf(const std::filesystem::path& socket_path) {
  sockaddr_un address {};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, socket_path.c_str(), sizeof address.sun_path - 1);
  return address;
}

std::filesystem::path OwnSocketPath() {
  auto folder = DirectoryFolder();
  return folder.empty() ? folder : folder / (std::to_string(getpid()) + ".sock");
}

// ---- the listening side

// Answers of the window thread on their way back to the listener, which
// wakes on the box's event. Shared with every send in flight, so an answer
// that comes after the listener stopped still has somewhere to go.
class AnswerBox {
 public:
  AnswerBox() : wake_fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
  ~AnswerBox() {
    if (wake_fd_ >= 0) close(wake_fd_);
  }
  AnswerBox(const AnswerBox&) = delete;
  AnswerBox& operator=(const AnswerBox&) = delete;

  int wake_fd() const { return wake_fd_; }

  void Put(uint64_t ticket, const Reply& reply) {
    {
      std::lock_guard guard(lock_);
      answers_.emplace_back(ticket, reply);
    }
    uint64_t one = 1;
    ssize_t ignored = write(wake_fd_, &one, sizeof one);
    (void)ignored;
  }

  std::vector<std::pair<uint64_t, Reply>> TakeAll() {
    uint64_t count = 0;
    ssize_t ignored = read(wake_fd_, &count, sizeof count);
    (void)ignored;
    std::lock_guard guard(lock_);
    return std::exchange(answers_, {});
  }

 private:
  const int wake_fd_;
  std::mutex lock_;
  std::vector<std::pair<uint64_t, Reply>> answers_;
};

// A copy's bytes and the record that points to them, alive until the
// window thread's handler has returned.
struct CopyPayload {
  std::string bytes;
  CopyDataStruct data;
};

class Listener {
 public:
  static Listener& Instance() {
    static Listener listener;
    return listener;
  }

  bool Start() {
    std::lock_guard guard(lock_);
    if (thread_.joinable()) return true;
    socket_path_ = OwnSocketPath();
    if (socket_path_.empty() || socket_path_.native().size() >= sizeof(sockaddr_un::sun_path)) return false;
    // Not blocking: the listener takes every waiting connection and then polls.
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    unlink(socket_path_.c_str());
    sockaddr_un address = AddressOf(socket_path_);
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(fd, kListenBacklog) != 0) {
      close(fd);
      return false;
    }
    listen_fd_ = fd;
    stop_fd_ = eventfd(0, EFD_CLOEXEC);
    answers_ = std::make_shared<AnswerBox>();
    thread_ = std::thread([this] { Serve(); });
    return true;
  }

  void Stop() {
    std::lock_guard guard(lock_);
    if (!thread_.joinable()) return;
    uint64_t one = 1;
    ssize_t ignored = write(stop_fd_, &one, sizeof one);
    (void)ignored;
    thread_.join();
    close(listen_fd_);
    close(stop_fd_);
    answers_.reset();
    unlink(socket_path_.c_str());
  }

  void Allow(uint32_t message) {
    std::lock_guard guard(lock_);
    allowed_.insert(message);
  }

  bool IsAllowed(uint32_t message) {
    std::lock_guard guard(lock_);
    return allowed_.count(message) != 0;
  }

 private:
  ~Listener() { Stop(); }

  // A connection whose request is still arriving.
  struct Pending {
    int fd;
    std::string bytes;
    std::chrono::steady_clock::time_point deadline;
  };

  // The listener thread's connections: those being read, and those whose
  // sent message waits for the window thread, by ticket.
  struct Connections {
    std::vector<Pending> pending;
    std::map<uint64_t, int> waiting;
    uint64_t next_ticket = 1;
  };

  // Reads every connection's request side by side and never waits for a
  // window thread: a sent message is handed over and its connection answered
  // when the handler has returned, while lookups go on being answered.
  void Serve() {
    Connections connections;
    for (;;) {
      std::vector<pollfd> fds = {
          {listen_fd_, POLLIN, 0}, {stop_fd_, POLLIN, 0}, {answers_->wake_fd(), POLLIN, 0}};
      for (const Pending& client : connections.pending) fds.push_back({client.fd, POLLIN, 0});
      for (const auto& [ticket, fd] : connections.waiting) fds.push_back({fd, POLLIN, 0});
      if (poll(fds.data(), fds.size(), WaitMilliseconds(connections.pending)) < 0 && errno != EINTR) break;
      if (fds[1].revents) break;
      DropWaitingThatHungUp(connections, fds, 3 + connections.pending.size());
      if (fds[2].revents) AnswerWaiting(connections);
      ReadPending(connections, fds, 3);
      if (fds[0].revents & POLLIN) AcceptAll(connections);
    }
    for (const Pending& client : connections.pending) close(client.fd);
    for (const auto& [ticket, fd] : connections.waiting) close(fd);
  }

  static int WaitMilliseconds(const std::vector<Pending>& pending) {
    if (pending.empty()) return -1;
    auto first = std::min_element(pending.begin(), pending.end(),
                                  [](const Pending& a, const Pending& b) { return a.deadline < b.deadline; });
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(first->deadline - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<int64_t>(0, left.count()) + 1);
  }

  // fds[first + i] is pending[i]. A connection read whole, broken or late
  // leaves the list.
  void ReadPending(Connections& connections, const std::vector<pollfd>& fds, size_t first) {
    auto& pending = connections.pending;
    const auto now = std::chrono::steady_clock::now();
    for (size_t i = pending.size(); i-- > 0;) {
      const bool readable = fds[first + i].revents != 0;
      if (readable && ReadSome(connections, pending[i])) continue;
      if (readable || now >= pending[i].deadline) {
        ClosePending(pending[i]);
        pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(i));
      }
    }
  }

  // A peer that asked for a send and then hung up (or spoke again) is let go;
  // its message is still handled. fds[first...] are the waiting connections
  // in map order, as the poll saw them.
  static void DropWaitingThatHungUp(Connections& connections, const std::vector<pollfd>& fds, size_t first) {
    size_t i = first;
    for (auto it = connections.waiting.begin(); it != connections.waiting.end(); ++i) {
      if (i < fds.size() && fds[i].fd == it->second && fds[i].revents) {
        close(it->second);
        it = connections.waiting.erase(it);
      } else {
        ++it;
      }
    }
  }

  void AnswerWaiting(Connections& connections) {
    for (const auto& [ticket, reply] : answers_->TakeAll()) {
      auto it = connections.waiting.find(ticket);
      if (it == connections.waiting.end()) continue;  // its peer is gone
      Answer(it->second, reply);
      close(it->second);
      connections.waiting.erase(it);
    }
  }

  void AcceptAll(Connections& connections) {
    for (size_t accepted = 0; accepted < kMostPendingClients; ++accepted) {
      int client = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
      if (client < 0) return;
      if (!PeerIsAccepted(client)) {
        close(client);
        continue;
      }
      auto& pending = connections.pending;
      if (pending.size() >= kMostPendingClients) {
        ClosePending(pending.front());
        pending.erase(pending.begin());
      }
      const auto deadline =
          std::chrono::steady_clock::now() + std::chrono::milliseconds(request_deadline_ms.load());
      pending.push_back({client, {}, deadline});
      // A request usually comes with its connection.
      if (!ReadSome(connections, pending.back())) {
        ClosePending(pending.back());
        pending.pop_back();
      }
    }
  }

  // A connection handed over to wait for the window thread is not closed here.
  static void ClosePending(const Pending& client) {
    if (client.fd >= 0) close(client.fd);
  }

  // True while the request is still incomplete; a whole one is handled, a
  // broken or oversized one dropped (false either way: the connection is no
  // longer being read).
  bool ReadSome(Connections& connections, Pending& client) {
    char buffer[65536];
    ssize_t got = recv(client.fd, buffer, sizeof buffer, 0);
    if (got < 0 && (errno == EAGAIN || errno == EINTR)) return true;
    if (got <= 0) return false;
    client.bytes.append(buffer, static_cast<size_t>(got));
    uint32_t length = 0;
    if (client.bytes.size() < sizeof length) return true;
    std::memcpy(&length, client.bytes.data(), sizeof length);
    if (length > kMaxRequestBytes) return false;
    if (client.bytes.size() < sizeof length + length) return true;
    Request request;
    if (client.bytes.size() == sizeof length + length &&
        Decode(std::string_view(client.bytes).substr(sizeof length), request)) {
      if (std::optional<Reply> reply = Handle(connections, request, client.fd)) {
        Answer(client.fd, *reply);
      } else {
        client.fd = -1;  // now waiting for the window thread: not closed here
      }
    }
    return false;
  }

  // Never blocks: the peer has room for a few bytes or has gone.
  static void Answer(int client, const Reply& reply) {
    std::string out;
    Put(out, static_cast<uint8_t>(reply.ok));
    Put(out, reply.result);
    ssize_t ignored = send(client, out.data(), out.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    (void)ignored;
  }

  // The reply, or nothing when a sent message was handed to the window
  // thread and the connection waits for its answer.
  std::optional<Reply> Handle(Connections& connections, Request& request, int client) {
    switch (request.kind) {
      case RequestKind::kFind: {
        WindowHandle found = FindLocalWindow(request.first, request.second);
        return Reply{found != 0, found};
      }
      case RequestKind::kOwns:
        return Reply{IsWindow(request.window), 0};
      case RequestKind::kRestore:
        return Reply{RestoreAndBringToFront(request.window), 0};
      case RequestKind::kPost:
        // A copy's bytes travel only through the copy request: a peer's
        // lParam is never taken for a pointer.
        if (request.message == WM_COPYDATA || !IsAllowed(request.message)) return Reply{};
        return Reply{PostMessage(request.window, request.message, static_cast<uintptr_t>(request.wparam),
                                 static_cast<intptr_t>(request.lparam)),
                     0};
      case RequestKind::kSend:
        if (request.message == WM_COPYDATA || !IsAllowed(request.message)) return Reply{};
        return HandOver(connections, client, request, request.message, static_cast<intptr_t>(request.lparam),
                        nullptr);
      case RequestKind::kCopyData: {
        if (!IsAllowed(WM_COPYDATA)) return Reply{};
        auto payload = std::make_shared<CopyPayload>();
        payload->bytes = std::move(request.first);
        payload->data = {static_cast<uintptr_t>(request.lparam), static_cast<uint32_t>(payload->bytes.size()),
                         payload->bytes.data()};
        const intptr_t lparam = reinterpret_cast<intptr_t>(&payload->data);
        return HandOver(connections, client, request, WM_COPYDATA, lparam, std::move(payload));
      }
    }
    return Reply{};
  }

  // Queues a sent message for the window thread; the connection is answered
  // from the answer box when the handler has returned.
  std::optional<Reply> HandOver(Connections& connections, int client, const Request& request,
                                uint32_t message, intptr_t lparam, std::shared_ptr<CopyPayload> payload) {
    if (connections.waiting.size() >= kMostWaitingSends) return Reply{};
    const uint64_t ticket = connections.next_ticket++;
    auto done = [answers = answers_, ticket, payload = std::move(payload)](std::optional<intptr_t> result) {
      answers->Put(ticket, {result.has_value(), result.value_or(0)});
    };
    if (!SendMessageCallback(request.window, message, static_cast<uintptr_t>(request.wparam), lparam,
                             std::move(done))) {
      return Reply{};
    }
    connections.waiting.emplace(ticket, client);
    return std::nullopt;
  }

  std::mutex lock_;
  std::thread thread_;
  int listen_fd_ = -1;
  int stop_fd_ = -1;
  std::shared_ptr<AnswerBox> answers_;
  std::filesystem::path socket_path_;
  std::set<uint32_t> allowed_;
};

// ---- the asking side

// Whether the process a socket is named after ("<pid>.sock") still runs. A
// starting process refuses connections between bind and listen, so only a
// socket whose process is gone may be removed.
bool ProcessLives(const std::filesystem::path& socket_path) {
  const std::string stem = socket_path.stem().string();
  char* end = nullptr;
  long pid = std::strtol(stem.c_str(), &end, 10);
  if (stem.empty() || *end != '\0' || pid <= 0) return true;
  return kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

std::optional<Reply> Ask(const std::filesystem::path& socket_path, const Request& request,
                         const timeval& answer_wait = kAnswerWait) {
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::nullopt;
  sockaddr_un address = AddressOf(socket_path);
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &kAnswerWait, sizeof kAnswerWait);
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &answer_wait, sizeof answer_wait);
  std::optional<Reply> reply;
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    char answer[9];
    if (PeerIsAccepted(fd) && WriteAll(fd, Encode(request)) && ReadAll(fd, answer, sizeof answer)) {
      Reply got;
      got.ok = answer[0] != 0;
      std::memcpy(&got.result, answer + 1, sizeof got.result);
      reply = got;
    }
  } else if (errno == ECONNREFUSED && !ProcessLives(socket_path)) {
    unlink(socket_path.c_str());  // left by a process that is gone
  }
  close(fd);
  return reply;
}

// Asks every other process until one answers ok.
std::optional<Reply> AskOthers(const Request& request) {
  auto folder = DirectoryFolder();
  if (folder.empty()) return std::nullopt;
  auto own = OwnSocketPath();
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    if (entry.path() == own || entry.path().extension() != ".sock") continue;
    if (auto reply = Ask(entry.path(), request); reply && reply->ok) return reply;
  }
  return std::nullopt;
}

// The socket of the process that owns a remote window.
std::optional<std::filesystem::path> OwnerOf(WindowHandle window) {
  auto folder = DirectoryFolder();
  if (folder.empty() || window == 0) return std::nullopt;
  auto own = OwnSocketPath();
  std::error_code error;
  Request owns{RequestKind::kOwns, window, 0, 0, 0, {}, {}};
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    if (entry.path() == own || entry.path().extension() != ".sock") continue;
    if (auto reply = Ask(entry.path(), owns); reply && reply->ok) return entry.path();
  }
  return std::nullopt;
}

std::optional<Reply> AskOwner(const Request& request) {
  auto owner = OwnerOf(request.window);
  if (!owner) return std::nullopt;
  const bool window_thread_answers = request.kind == RequestKind::kSend || request.kind == RequestKind::kCopyData;
  auto reply = Ask(*owner, request, window_thread_answers ? kWindowThreadAnswerWait : kAnswerWait);
  if (!reply || !reply->ok) return std::nullopt;
  return reply;
}

}  // namespace

bool StartWindowDirectory() { return Listener::Instance().Start(); }
void StopWindowDirectory() { Listener::Instance().Stop(); }
void AllowMessageFromOtherProcesses(uint32_t message) { Listener::Instance().Allow(message); }

WindowHandle FindWindow(std::string_view class_name, std::string_view title) {
  if (WindowHandle local = FindLocalWindow(class_name, title)) return local;
  auto reply = AskOthers({RequestKind::kFind, 0, 0, 0, 0, std::string(class_name), std::string(title)});
  return reply ? static_cast<WindowHandle>(reply->result) : 0;
}

bool IsAnyWindow(WindowHandle window) { return IsWindow(window) || OwnerOf(window).has_value(); }

bool BringWindowToFront(WindowHandle window) {
  if (IsWindow(window)) return RestoreAndBringToFront(window);
  return AskOwner({RequestKind::kRestore, window, 0, 0, 0, {}, {}}).has_value();
}

bool PostMessageToWindow(WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
  if (IsWindow(window)) return PostMessage(window, message, wparam, lparam);
  return AskOwner({RequestKind::kPost, window, message, wparam, lparam, {}, {}}).has_value();
}

std::optional<intptr_t> SendMessageToWindow(WindowHandle window, uint32_t message, uintptr_t wparam,
                                            intptr_t lparam) {
  if (IsWindow(window)) return SendMessage(window, message, wparam, lparam);
  auto reply = AskOwner({RequestKind::kSend, window, message, wparam, lparam, {}, {}});
  if (!reply) return std::nullopt;
  return static_cast<intptr_t>(reply->result);
}

std::optional<intptr_t> SendCopyData(WindowHandle window, WindowHandle from, uintptr_t data_kind,
                                     std::string_view bytes) {
  if (IsWindow(window)) {
    CopyDataStruct data{data_kind, static_cast<uint32_t>(bytes.size()), bytes.data()};
    return SendMessage(window, WM_COPYDATA, from, reinterpret_cast<intptr_t>(&data));
  }
  auto reply = AskOwner({RequestKind::kCopyData, window, 0, from, static_cast<int64_t>(data_kind),
                         std::string(bytes), {}});
  if (!reply) return std::nullopt;
  return static_cast<intptr_t>(reply->result);
}

void SetRequestDeadlineForTesting(std::chrono::milliseconds deadline) {
  request_deadline_ms = deadline.count();
}

void SetPeerCheckForTesting(std::function<bool(uid_t)> check) {
  std::lock_guard guard(peer_check_lock);
  peer_check = std::move(check);
}

}  // namespace platform
