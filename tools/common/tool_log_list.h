#pragma once
// ToolLogList: the log list of a tool's dialog (the GTK form of its list
// box): one line per row, new lines at the end, a double-click hands the
// line's text to a handler.
//
// Threads: built, read and destroyed on the window thread. AppendLine may
// be called from any thread: from a worker it is posted to the window
// thread, in order; a line posted after the list is gone is dropped.

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace tools {

class ToolLogList {
 public:
  ToolLogList();
  ~ToolLogList();
  ToolLogList(const ToolLogList&) = delete;
  ToolLogList& operator=(const ToolLogList&) = delete;

  // The scrolled list to put into the dialog.
  GtkWidget* widget() const { return scrolled_; }

  void AppendLine(std::string line);
  std::vector<std::string> Lines() const;
  void SetOnDoubleClick(std::function<void(const std::string& line)> handler);

 private:
  struct Rows;
  std::shared_ptr<Rows> rows_;
  GtkWidget* scrolled_ = nullptr;
  GtkWidget* view_ = nullptr;
  std::function<void(const std::string&)> on_double_click_;
  std::thread::id window_thread_ = std::this_thread::get_id();
};

}  // namespace tools
