#pragma once
// Closes the pages of the tabs the program dropped. Closing a page takes the
// time of the one renderer all pages share (its document is torn down, its
// memory collected), and the program drops its tabs just before it starts
// loading the next page: a dropped page is therefore closed only once no
// navigation of another tab is loading any more, or at once when none is.
// Until then the page is stopped, runs no script and is hidden behind the
// new tab (see TabSession::Retire), and nothing it does reaches the program.
// A load counts from Tab::Navigate until its top frame stops loading, the
// navigation fails or its tab goes.
//
// Threads: Drop and LoadStarted on the main loop's thread; LoadEnded and
// Closed on the reader thread; Pending on any.

#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "browser/devtools_connection.h"
#include "browser/main_loop_queue.h"

namespace browser {

class PageCloser : public std::enable_shared_from_this<PageCloser> {
 public:
  PageCloser(std::shared_ptr<DevToolsConnection> connection, std::shared_ptr<MainLoopQueue> main_loop);

  // The page of this target is to be closed. Whether a navigation started in
  // the same turn of the main loop is known once that turn is over.
  void Drop(const std::string& target_id);
  // A navigation of the tab of this session started or ended.
  void LoadStarted(const std::string& session_id);
  void LoadEnded(const std::string& session_id);
  // The browser reported the target gone.
  void Closed(const std::string& target_id);
  // Whether a dropped page is still waiting to be closed, or was asked to
  // close and is not gone yet.
  bool Pending();

 private:
  // Closes the dropped pages when no load is under way.
  void CloseWhenIdle();

  std::shared_ptr<DevToolsConnection> connection_;
  std::shared_ptr<MainLoopQueue> main_loop_;
  std::mutex lock_;                   // guards the members below
  std::set<std::string> loading_;     // sessions
  std::vector<std::string> dropped_;  // targets waiting to be closed
  std::set<std::string> closing_;     // targets asked to close, not yet gone
  bool check_posted_ = false;
};

}  // namespace browser
