#include "browser/main_loop_queue.h"

#include <glib.h>

#include <deque>
#include <mutex>

#include "platform/main_loop_handoff.h"

namespace browser {

struct MainLoopQueue::State {
  std::mutex lock;  // guards everything below
  std::deque<std::function<void()>> closures;
  bool source_attached = false;
  bool shut_down = false;
};

MainLoopQueue::MainLoopQueue() : state_(std::make_shared<State>()) {}

MainLoopQueue::~MainLoopQueue() { Shutdown(); }

void MainLoopQueue::Shutdown() {
  std::deque<std::function<void()>> dropped;
  std::lock_guard<std::mutex> guard(state_->lock);
  state_->shut_down = true;
  dropped.swap(state_->closures);
}

void MainLoopQueue::Post(std::function<void()> closure) {
  std::lock_guard<std::mutex> guard(state_->lock);
  if (state_->shut_down) return;
  state_->closures.push_back(std::move(closure));
  if (state_->source_attached) return;
  state_->source_attached = true;

  // The source keeps the state alive, so it outlives a queue destroyed while
  // the source is still attached; it then finds the queue shut down. GLib
  // owns the holder and frees it through the destroy notification.
  auto* keep = new std::shared_ptr<State>(state_);
  const auto hold = platform::HoldMainLoopHandoff();
  GSource* source = g_idle_source_new();
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_callback(
      source,
      [](gpointer data) -> gboolean {
        platform::PassMainLoopHandoff();
        State& state = **static_cast<std::shared_ptr<State>*>(data);
        std::function<void()> next;
        {
          std::lock_guard<std::mutex> guard(state.lock);
          if (state.shut_down || state.closures.empty()) {
            state.source_attached = false;
            return G_SOURCE_REMOVE;
          }
          next = std::move(state.closures.front());
          state.closures.pop_front();
        }
        next();
        return G_SOURCE_CONTINUE;
      },
      keep,
      [](gpointer data) {
        platform::PassMainLoopHandoff();
        delete static_cast<std::shared_ptr<State>*>(data);
      });
  g_source_attach(source, nullptr);
  g_source_unref(source);
}

}  // namespace browser
