/*
 * Keeps the process's windows, their queued messages and their timers in one hub behind a single
 * mutex, and runs handlers from the GLib main loop. A post or a send from another thread adds an
 * entry to the hub's queue along with a one-shot idle source; when that source runs, the oldest
 * entry is taken out and its target called with the mutex released. A send's entry also carries a
 * shared reply slot, completed with the handler's result, or with nullopt if the window goes
 * first. Window handles come from a counter file shared between processes under a file lock.
 */
#include "platform/window_messages.h"

#include <fcntl.h>
#include <glib.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/folders.h"
#include "platform/text.h"

namespace platform {
namespace {

// Where a cross-thread send's answer goes: to a waiting sender, or to the
// function given with the send.
struct ReplySlot {
  std::mutex lock;
  std::condition_variable answered;
  bool done = false;
  std::optional<intptr_t> result;
  SendResultFunction on_done;

  // Only the first completion counts; the function is called outside the lock.
  void Complete(std::optional<intptr_t> value) {
    SendResultFunction function;
    {
      std::lock_guard guard(lock);
      if (done) return;
      done = true;
      result = value;
      function = std::move(on_done);
      answered.notify_all();
    }
    if (function) function(value);
  }

  std::optional<intptr_t> Wait() {
    // The predicate covers an answer that arrives before the wait starts, as well as spurious
    // wakeups.
    std::unique_lock wait(lock);
    answered.wait(wait, [&] { return done; });
    return result;
  }
};

enum class QueuedKind { kMessage, kRestore };

struct QueuedMessage {
  QueuedKind kind = QueuedKind::kMessage;
  WindowHandle window = 0;
  uint32_t message = 0;
  uintptr_t wparam = 0;
  intptr_t lparam = 0;
  std::shared_ptr<ReplySlot> reply;  // set for sends
};

struct Registration {
  // Not owned: the target must stay alive until its window is unregistered, since deliveries and
  // timer ticks call through this pointer.
  MessageTarget* target = nullptr;
  // Send compares this with the calling thread to choose between a direct call and the queue.
  std::thread::id owner;
  std::string class_name;
  std::string title;
  bool top_level = false;
};

// The mutex is not recursive, so it is released before a target or a reply function is called: a
// handler may post, set timers or unregister its window, and each of these takes the mutex again.
class MessageHub {
 public:
  static MessageHub& Instance() {
    static MessageHub hub;
    return hub;
  }

  WindowHandle Register(MessageTarget* target, std::string_view class_name, std::string_view title,
                        bool top_level) {
    // Allocated before taking lock_, because it does file work and may wait for another process's
    // file lock.
    WindowHandle handle = AllocateWindowHandle();
    std::lock_guard guard(lock_);
    windows_[handle] = {target, std::this_thread::get_id(), std::string(class_name), std::string(title),
                        top_level};
    return handle;
  }

  // What was queued for the window goes with it; its sends fail.
  void Unregister(WindowHandle window) {
    std::vector<std::shared_ptr<ReplySlot>> failed;
    {
      std::lock_guard guard(lock_);
      windows_.erase(window);
      // Timers are sorted by window, then id, so {window, 0} is the lowest key the window can have
      // and its timers follow in one run.
      for (auto it = timers_.lower_bound({window, 0}); it != timers_.end() && it->first.first == window;) {
        g_source_remove(it->second->source);
        it = timers_.erase(it);
      }
      // The reply slots are moved out before their entries are erased, so they can be completed
      // below once the lock is released. The idle sources of the erased entries stay behind;
      // DeliverOne copes with the surplus.
      for (QueuedMessage& queued : queue_)
        if (queued.window == window && queued.reply) failed.push_back(std::move(queued.reply));
      std::erase_if(queue_, [window](const QueuedMessage& queued) { return queued.window == window; });
    }
    for (const auto& reply : failed) reply->Complete(std::nullopt);
  }

  void SetTitle(WindowHandle window, std::string_view title) {
    std::lock_guard guard(lock_);
    if (auto it = windows_.find(window); it != windows_.end()) it->second.title = title;
  }

  bool Exists(WindowHandle window) {
    std::lock_guard guard(lock_);
    return windows_.count(window) != 0;
  }

  std::vector<WindowInfo> TopLevelWindows() {
    std::lock_guard guard(lock_);
    std::vector<WindowInfo> found;
    for (const auto& [handle, registration] : windows_)
      if (registration.top_level) found.push_back({handle, registration.class_name, registration.title});
    return found;
  }

  bool Post(QueuedMessage queued) {
    std::lock_guard guard(lock_);
    // Checking and queueing under one lock means nothing can be queued for a window after
    // Unregister has cleared its entries.
    if (!windows_.count(queued.window)) return false;
    queue_.push_back(std::move(queued));
    // One idle source per queued message: each delivers the oldest one, so
    // order is kept and a modal loop inside a handler still gets the rest.
    // Added under the lock, which its delivery takes too: GLib hands the
    // source to the main loop under a lock ThreadSanitizer does not see, and
    // this one orders the source's making before the main loop frees it.
    g_idle_add_full(G_PRIORITY_DEFAULT, &MessageHub::DeliverOldest, this, nullptr);
    return true;
  }

  std::optional<intptr_t> Send(WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
    MessageTarget* target = nullptr;
    {
      std::lock_guard guard(lock_);
      auto it = windows_.find(window);
      if (it == windows_.end()) return std::nullopt;
      if (it->second.owner == std::this_thread::get_id()) target = it->second.target;
    }
    // On the owner's thread the call must be direct: waiting here would block the very loop that
    // has to deliver the message. It therefore overtakes messages already queued for the window.
    if (target) return target->OnWindowMessage(message, wparam, lparam);
    auto reply = std::make_shared<ReplySlot>();
    if (!Post({QueuedKind::kMessage, window, message, wparam, lparam, reply})) return std::nullopt;
    return reply->Wait();
  }

  bool SendWithCallback(WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam,
                        SendResultFunction done) {
    auto reply = std::make_shared<ReplySlot>();
    // Set before queueing, since the window thread may deliver the message before Post returns. If
    // Post fails, the slot is dropped with the function uncalled.
    reply->on_done = std::move(done);
    return Post({QueuedKind::kMessage, window, message, wparam, lparam, reply});
  }

  bool SetTimer(WindowHandle window, uintptr_t id, uint32_t interval_ms) {
    std::lock_guard guard(lock_);
    if (!windows_.count(window)) return false;
    RemoveTimerLocked(window, id);
    // Held by pointer so its address stays fixed: GLib keeps that address as the callback's data.
    auto timer = std::make_unique<Timer>(Timer{this, window, id, 0});
    // USER_TIMER_MINIMUM: Windows never fires a timer faster than every 10 ms.
    timer->source = g_timeout_add(std::max<uint32_t>(interval_ms, 10), &MessageHub::FireTimer, timer.get());
    timers_[{window, id}] = std::move(timer);
    return true;
  }

  bool KillTimer(WindowHandle window, uintptr_t id) {
    std::lock_guard guard(lock_);
    return RemoveTimerLocked(window, id);
  }

 private:
  struct Timer {
    MessageHub* hub;
    WindowHandle window;
    uintptr_t id;
    guint source;
  };

  bool RemoveTimerLocked(WindowHandle window, uintptr_t id) {
    auto it = timers_.find({window, id});
    if (it == timers_.end()) return false;
    // The source goes before the Timer is freed, as it holds a raw pointer to it.
    g_source_remove(it->second->source);
    timers_.erase(it);
    return true;
  }

  static gboolean FireTimer(gpointer data) {
    auto* timer = static_cast<Timer*>(data);
    // Copy first: the handler may kill or replace this very timer.
    MessageHub* hub = timer->hub;
    WindowHandle window = timer->window;
    uintptr_t id = timer->id;
    MessageTarget* target = nullptr;
    {
      std::lock_guard guard(hub->lock_);
      if (auto it = hub->windows_.find(window); it != hub->windows_.end()) target = it->second.target;
    }
    if (target) target->OnWindowMessage(WM_TIMER, id, 0);
    // If the handler killed or replaced this timer, its source is already destroyed and this value
    // does not revive it.
    return G_SOURCE_CONTINUE;
  }

  static gboolean DeliverOldest(gpointer self) {
    static_cast<MessageHub*>(self)->DeliverOne();
    return G_SOURCE_REMOVE;
  }

  void DeliverOne() {
    QueuedMessage queued;
    MessageTarget* target = nullptr;
    {
      std::lock_guard guard(lock_);
      // Happens after Unregister removed entries but not their sources. With one message each for
      // A and B queued and A unregistered, the first source delivers B's message and the second
      // finds nothing.
      if (queue_.empty()) return;
      queued = std::move(queue_.front());
      queue_.pop_front();
      if (auto it = windows_.find(queued.window); it != windows_.end()) target = it->second.target;
    }
    if (!target) {
      if (queued.reply) queued.reply->Complete(std::nullopt);
      return;
    }
    if (queued.kind == QueuedKind::kRestore) {
      target->RestoreAndBringToFront();
      if (queued.reply) queued.reply->Complete(1);
      return;
    }
    // The entry has already left queue_, so a handler that unregisters its own window still gets
    // its result to the sender. The target is not touched after this call, as it may be gone.
    intptr_t result = target->OnWindowMessage(queued.message, queued.wparam, queued.lparam);
    if (queued.reply) queued.reply->Complete(result);
  }

  // Guards the three containers below.
  std::mutex lock_;
  std::map<WindowHandle, Registration> windows_;
  std::deque<QueuedMessage> queue_;
  std::map<std::pair<WindowHandle, uintptr_t>, std::unique_ptr<Timer>> timers_;
};

}  // namespace

WindowHandle RegisterWindow(MessageTarget* target, std::string_view class_name, std::string_view title,
                            bool top_level) {
  return MessageHub::Instance().Register(target, class_name, title, top_level);
}

void UnregisterWindow(WindowHandle window) { MessageHub::Instance().Unregister(window); }

void SetWindowTitle(WindowHandle window, std::string_view title) { MessageHub::Instance().SetTitle(window, title); }

bool IsWindow(WindowHandle window) { return window != 0 && MessageHub::Instance().Exists(window); }

// Windows are listed in handle order, so among several matches the lowest handle wins.
WindowHandle FindLocalWindow(std::string_view class_name, std::string_view title) {
  for (const WindowInfo& window : LocalTopLevelWindows())
    if ((class_name.empty() || window.class_name == class_name) && (title.empty() || window.title == title))
      return window.handle;
  return 0;
}

std::vector<WindowInfo> LocalTopLevelWindows() { return MessageHub::Instance().TopLevelWindows(); }

bool PostMessage(WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
  return MessageHub::Instance().Post({QueuedKind::kMessage, window, message, wparam, lparam, nullptr});
}

std::optional<intptr_t> SendMessage(WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
  return MessageHub::Instance().Send(window, message, wparam, lparam);
}

bool SendMessageCallback(WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam,
                         SendResultFunction done) {
  return MessageHub::Instance().SendWithCallback(window, message, wparam, lparam, std::move(done));
}

bool RestoreAndBringToFront(WindowHandle window) {
  // True means the request was queued, not that the window has been raised yet.
  return MessageHub::Instance().Post({QueuedKind::kRestore, window, 0, 0, 0, nullptr});
}

bool SetTimer(WindowHandle window, uintptr_t timer_id, uint32_t interval_ms) {
  return MessageHub::Instance().SetTimer(window, timer_id, interval_ms);
}

bool KillTimer(WindowHandle window, uintptr_t timer_id) { return MessageHub::Instance().KillTimer(window, timer_id); }

WindowHandle AllocateWindowHandle() {
  constexpr WindowHandle kFirst = 0x1000;
  constexpr WindowHandle kLast = 0x7fffffff;  // stays a positive int on a command line
  static std::mutex lock;
  // Used when the counter file can't be opened, locked or written. Each process starts at a block
  // picked by its pid: pid 5 gives 0x1000 + 5 * 0x1000 = 0x6000, so its first fallback handle is
  // 0x6001.
  static WindowHandle fallback = kFirst + static_cast<WindowHandle>(getpid() % 0x10000) * 0x1000;
  std::lock_guard guard(lock);
  auto folder = RuntimeFolder();
  int fd = folder.empty() ? -1 : open((folder / "window-handles").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  // The exclusive lock spans the read and the write, so two processes can't read the same last
  // number and hand it out twice.
  if (fd < 0 || flock(fd, LOCK_EX) != 0) {
    if (fd >= 0) close(fd);
    return ++fallback;
  }
  char text[16] = {};
  ssize_t length = pread(fd, text, sizeof text - 1, 0);
  uint32_t last = length > 0 ? ParseUnsigned32(std::string_view(text, static_cast<size_t>(length)), nullptr) : 0;
  // An empty file counts as 0, which is below kFirst, so numbering starts at 0x1000; a stored
  // 0x1000 gives 0x1001, and reaching kLast starts over at kFirst.
  WindowHandle next = last < kFirst || last >= kLast ? kFirst : last + 1;
  std::string written = std::to_string(next);
  // Truncated first because the new number may be shorter: after starting over, 4096 written on
  // top of 2147483647 would read back as 4096483647.
  if (ftruncate(fd, 0) != 0 || pwrite(fd, written.data(), written.size(), 0) < 0) next = ++fallback;
  close(fd);  // also releases the lock
  return next;
}

}  // namespace platform
