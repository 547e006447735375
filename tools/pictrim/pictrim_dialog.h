#pragma once
// CimagecpDlg: Pictrim's main dialog: the tools' frame around the path of
// the chosen image or folder, the quality slider, the progress bar and its
// label, the log list and the buttons. Start runs one CompressWorker over
// the queued paths; while it runs Start is disabled and a second start is
// refused, and choosing more files adds them to the running batch.
//
// Threads: built, run and destroyed on the window thread. The worker's
// reports reach the widgets through posts to the window thread and are
// dropped once the dialog is gone.

#include <gtk/gtk.h>

#include <memory>
#include <string>

#include "tools/common/tool_dialog.h"
#include "tools/common/tool_log_list.h"
#include "tools/pictrim/compress_worker.h"

namespace pictrim {

class CimagecpDlg {
 public:
  CimagecpDlg();
  ~CimagecpDlg();
  CimagecpDlg(const CimagecpDlg&) = delete;
  CimagecpDlg& operator=(const CimagecpDlg&) = delete;

  tools::ToolDialog& frame() { return frame_; }
  void Run() { frame_.Run(); }

  // The controls, for tests and screenshots.
  GtkEntry* path_field() const { return GTK_ENTRY(path_field_); }
  GtkRange* quality_slider() const { return GTK_RANGE(slider_); }
  GtkLabel* quality_label() const { return GTK_LABEL(quality_label_); }
  GtkProgressBar* progress_bar() const { return GTK_PROGRESS_BAR(progress_bar_); }
  GtkLabel* progress_label() const { return GTK_LABEL(progress_label_); }
  GtkWidget* start_button() const { return start_; }
  GtkWidget* browse_button() const { return browse_; }
  GtkWidget* open_button() const { return open_; }
  GtkComboBox* mode_box() const { return GTK_COMBO_BOX(mode_); }
  tools::ToolLogList& log() { return log_; }
  bool running() const { return running_; }

  void OnBnClickedBrowse();
  void OnBnClickedStart();
  void OnBnClickedOpen();
  void OnLbnDblclkLog(const std::string& line);

 private:
  class Report;

  void BuildControls();
  void OnHScroll();
  void ShowPercent(int percent);
  void OnBatchDone();

  tools::ToolDialog frame_;
  std::string path_text_;  // kept for Open after the field is emptied
  bool batch_ = false;     // the last choice was a folder
  bool running_ = false;
  std::shared_ptr<CompressBatch> batch_state_ = std::make_shared<CompressBatch>();
  std::shared_ptr<int> alive_ = std::make_shared<int>();  // gone with the dialog
  tools::ToolLogList log_;
  GtkWidget* path_field_ = nullptr;
  GtkWidget* slider_ = nullptr;
  GtkWidget* quality_label_ = nullptr;
  GtkWidget* progress_bar_ = nullptr;
  GtkWidget* progress_label_ = nullptr;
  GtkWidget* browse_ = nullptr;
  GtkWidget* open_ = nullptr;
  GtkWidget* mode_ = nullptr;
  GtkWidget* start_ = nullptr;
};

}  // namespace pictrim
