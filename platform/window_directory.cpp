#include "platform/window_directory.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <fcntl.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <thread>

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
// Connections being read at once; a further one waits in the backlog.
constexpr size_t kMostPendingClients = 16;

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
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    unlink(socket_path_.c_str());
    sockaddr_un address = AddressOf(socket_path_);
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 8) != 0) {
      close(fd);
      return false;
    }
    listen_fd_ = fd;
    stop_fd_ = eventfd(0, EFD_CLOEXEC);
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

  // Reads every connection's request side by side, so a peer that connects
  // and says nothing holds up nobody; each request is answered once whole.
  void Serve() {
    std::vector<Pending> pending;
    for (;;) {
      std::vector<pollfd> fds = {{listen_fd_, POLLIN, 0}, {stop_fd_, POLLIN, 0}};
      for (const Pending& client : pending) fds.push_back({client.fd, POLLIN, 0});
      if (poll(fds.data(), fds.size(), WaitMilliseconds(pending)) < 0 && errno != EINTR) break;
      if (fds[1].revents) break;
      for (size_t i = pending.size(); i-- > 0;) {
        if (fds[i + 2].revents && ReadSome(pending[i])) continue;
        if (fds[i + 2].revents || std::chrono::steady_clock::now() >= pending[i].deadline) {
          close(pending[i].fd);
          pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(i));
        }
      }
      if ((fds[0].revents & POLLIN) && pending.size() < kMostPendingClients) Accept(pending);
    }
    for (const Pending& client : pending) close(client.fd);
  }

  static int WaitMilliseconds(const std::vector<Pending>& pending) {
    if (pending.empty()) return -1;
    auto first = std::min_element(pending.begin(), pending.end(),
                                  [](const Pending& a, const Pending& b) { return a.deadline < b.deadline; });
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(first->deadline - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<int64_t>(0, left.count()) + 1);
  }

  void Accept(std::vector<Pending>& pending) {
    int client = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (client < 0) return;
    if (!PeerIsAccepted(client)) {
      close(client);
      return;
    }
    pending.push_back({client, {}, std::chrono::steady_clock::now() + kRequestDeadline});
  }

  // True while the request is still incomplete; a whole one is answered, a
  // broken or oversized one dropped (false either way ends the connection).
  bool ReadSome(Pending& client) {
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
      Answer(client.fd, Handle(request));
    }
    return false;
  }

  static void Answer(int client, const Reply& reply) {
    fcntl(client, F_SETFL, fcntl(client, F_GETFL) & ~O_NONBLOCK);
    setsockopt(client, SOL_SOCKET, SO_SNDTIMEO, &kAnswerWait, sizeof kAnswerWait);
    std::string out;
    Put(out, static_cast<uint8_t>(reply.ok));
    Put(out, reply.result);
    WriteAll(client, out);
  }

  Reply Handle(const Request& request) {
    switch (request.kind) {
      case RequestKind::kFind: {
        WindowHandle found = FindLocalWindow(request.first, request.second);
        return {found != 0, found};
      }
      case RequestKind::kOwns:
        return {IsWindow(request.window), 0};
      case RequestKind::kRestore:
        return {RestoreAndBringToFront(request.window), 0};
      case RequestKind::kPost:
        // A copy's bytes travel only through the copy request: a peer's
        // lParam is never taken for a pointer.
        if (request.message == WM_COPYDATA || !IsAllowed(request.message)) return {};
        return {PostMessage(request.window, request.message, static_cast<uintptr_t>(request.wparam),
                            static_cast<intptr_t>(request.lparam)),
                0};
      case RequestKind::kSend: {
        if (request.message == WM_COPYDATA || !IsAllowed(request.message)) return {};
        auto result = SendMessage(request.window, request.message, static_cast<uintptr_t>(request.wparam),
                                  static_cast<intptr_t>(request.lparam));
        return {result.has_value(), result.value_or(0)};
      }
      case RequestKind::kCopyData: {
        if (!IsAllowed(WM_COPYDATA)) return {};
        CopyDataStruct data{static_cast<uintptr_t>(request.lparam), static_cast<uint32_t>(request.first.size()),
                            request.first.data()};
        auto result = SendMessage(request.window, WM_COPYDATA, static_cast<uintptr_t>(request.wparam),
                                  reinterpret_cast<intptr_t>(&data));
        return {result.has_value(), result.value_or(0)};
      }
    }
    return {};
  }

  std::mutex lock_;
  std::thread thread_;
  int listen_fd_ = -1;
  int stop_fd_ = -1;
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

void SetPeerCheckForTesting(std::function<bool(uid_t)> check) {
  std::lock_guard guard(peer_check_lock);
  peer_check = std::move(check);
}

}  // namespace platform
