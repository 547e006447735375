/*
 * Collects dropped targets and sends their close commands in one go when no session is loading.
 * Drop posts a check to the main loop, and that check or the end of the last load moves the
 * targets from dropped_ to closing_, where they stay until Closed or a failed reply removes them.
 * The lock is released before anything is posted or sent.
 */
#include "browser/page_closer.h"

namespace browser {

PageCloser::PageCloser(std::shared_ptr<DevToolsConnection> connection,
                       std::shared_ptr<MainLoopQueue> main_loop)
    : connection_(std::move(connection)), main_loop_(std::move(main_loop)) {}

void PageCloser::Drop(const std::string& target_id) {
  {
    std::lock_guard<std::mutex> guard(lock_);
    dropped_.push_back(target_id);
    // Three drops in one turn post one check, which takes all three.
    if (check_posted_) return;
    check_posted_ = true;
  }
  main_loop_->Post([weak = weak_from_this()] {
    if (auto self = weak.lock()) {
      {
        std::lock_guard<std::mutex> guard(self->lock_);
        self->check_posted_ = false;
      }
      self->CloseWhenIdle();
    }
  });
}

void PageCloser::LoadStarted(const std::string& session_id) {
  std::lock_guard<std::mutex> guard(lock_);
  loading_.insert(session_id);
}

void PageCloser::LoadEnded(const std::string& session_id) {
  {
    std::lock_guard<std::mutex> guard(lock_);
    // A check still to come decides for the navigations of its turn.
    if (loading_.erase(session_id) == 0 || check_posted_) return;
  }
  CloseWhenIdle();
}

void PageCloser::Closed(const std::string& target_id) {
  std::lock_guard<std::mutex> guard(lock_);
  closing_.erase(target_id);
}

bool PageCloser::Pending() {
  std::lock_guard<std::mutex> guard(lock_);
  // Once the connection is closed no page can report its end, so waiting on would never finish.
  return (!dropped_.empty() || !closing_.empty()) && connection_->IsOpen();
}

void PageCloser::CloseWhenIdle() {
  std::vector<std::string> targets;
  {
    std::lock_guard<std::mutex> guard(lock_);
    if (!loading_.empty()) return;
    targets.swap(dropped_);
    // Entered before the commands go out, so a quick Closed finds its target and Pending sees no
    // gap.
    closing_.insert(targets.begin(), targets.end());
  }
  for (const std::string& target_id : targets) {
    // A page already gone reports no end.
    connection_->Send("Target.closeTarget", {{"targetId", target_id}}, "",
                      [weak = weak_from_this(), target_id](Reply&& reply) {
                        if (auto self = weak.lock(); self && !reply.ok()) self->Closed(target_id);
                      });
  }
}

}  // namespace browser
