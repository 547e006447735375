#pragma once
// CminifyjsDlg: Scriptrim's main dialog: the tools' frame around the path
// of the last chosen script, the progress bar, the log list and the
// buttons. Each choice queues one script; Start runs one MinifyWorker over
// the queue. Start stays enabled, but a start while a run goes is refused:
// the running worker takes scripts chosen meanwhile.
//
// Threads: built, run and destroyed on the window thread. The worker's
// reports reach the widgets through posts to the window thread and are
// dropped once the dialog is gone.

#include <gtk/gtk.h>

#include <memory>
#include <string>

#include "tools/common/path_queue.h"
#include "tools/common/tool_dialog.h"
#include "tools/common/tool_log_list.h"

namespace scriptrim {

class CminifyjsDlg {
 public:
  CminifyjsDlg();
  ~CminifyjsDlg();
  CminifyjsDlg(const CminifyjsDlg&) = delete;
  CminifyjsDlg& operator=(const CminifyjsDlg&) = delete;

  tools::ToolDialog& frame() { return frame_; }
  void Run() { frame_.Run(); }

  // The controls, for tests and screenshots.
  GtkEntry* path_field() const { return GTK_ENTRY(path_field_); }
  GtkProgressBar* progress_bar() const { return GTK_PROGRESS_BAR(progress_bar_); }
  GtkWidget* start_button() const { return start_; }
  GtkWidget* browse_button() const { return browse_; }
  tools::ToolLogList& log() { return log_; }
  bool running() const { return running_; }

  void OnBnClickedBrowse();
  void OnBnClickedStart();
  void OnLbnDblclkLog(const std::string& line);

 private:
  class Report;
  void BuildControls();
  void SetProgress(int percent);

  tools::ToolDialog frame_;
  bool running_ = false;
  std::shared_ptr<tools::PathQueue> queue_ = std::make_shared<tools::PathQueue>();
  std::shared_ptr<int> alive_ = std::make_shared<int>();  // gone with the dialog
  tools::ToolLogList log_;
  GtkWidget* path_field_ = nullptr;
  GtkWidget* browse_ = nullptr;
  GtkWidget* progress_bar_ = nullptr;
  GtkWidget* start_ = nullptr;
};

}  // namespace scriptrim
