/*
 * Shows a window where scripts are picked, minified on a worker thread and logged. Browsing puts a
 * path on a queue shared with the worker; starting launches one worker that drains the queue and
 * reports back through an adapter. Progress and the end of the run are posted to the window
 * thread, so the running flag is changed there and needs no lock. Double-clicking a log line opens
 * the file it names.
 */
#include "tools/scriptrim/scriptrim_dialog.h"

#include "tools/common/tool_file_chooser.h"
#include "tools/common/tool_shell.h"
#include "tools/common/tool_widgets.h"
#include "tools/common/tool_worker.h"
#include "tools/scriptrim/minify_worker.h"
#include "tools/scriptrim/scriptrim_strings.h"

namespace scriptrim {

// The worker's reports, carried to the widgets on the window thread.
class CminifyjsDlg::Report : public MinifyReport {
 public:
  explicit Report(CminifyjsDlg& dialog) : dialog_(&dialog), alive_(dialog.alive_) {}
  void Log(std::string line) override { dialog_->log_.AppendLine(std::move(line)); }
  void Progress(int percent) override {
    // The posted call carries the dialog pointer, not this Report, which may be gone by the time
    // the window thread gets to it.
    tools::PostToWindowThreadWhile(alive_, [dialog = dialog_, percent] { dialog->SetProgress(percent); });
  }
  void RunEnded() {
    tools::PostToWindowThreadWhile(alive_, [dialog = dialog_] { dialog->running_ = false; });
  }

 private:
  CminifyjsDlg* dialog_;  // used on the window thread only, while alive_ holds
  // Weak, so a run still going does not keep the dialog's token alive.
  std::weak_ptr<void> alive_;
};

CminifyjsDlg::CminifyjsDlg() : frame_(kScriptrimIdentity) {
  gtk_window_set_default_size(frame_.window(), 760, 420);
  BuildControls();
}

CminifyjsDlg::~CminifyjsDlg() = default;

void CminifyjsDlg::BuildControls() {
  const ScriptrimLabels& labels = ScriptrimDialogLabels();
  GtkWidget* grid = tools::DialogGrid();

  path_field_ = tools::NamedWidget(gtk_entry_new(), "path");
  gtk_widget_set_hexpand(path_field_, TRUE);
  browse_ = tools::ToolButton("...", "browse", [this] { OnBnClickedBrowse(); });
  gtk_grid_attach(GTK_GRID(grid), tools::FieldLabel(labels.path), 0, 0, 1, 1);
  gtk_grid_attach(GTK_GRID(grid), path_field_, 1, 0, 1, 1);
  gtk_grid_attach(GTK_GRID(grid), browse_, 2, 0, 1, 1);

  progress_bar_ = tools::NamedWidget(gtk_progress_bar_new(), "progress");
  gtk_grid_attach(GTK_GRID(grid), progress_bar_, 0, 1, 3, 1);

  gtk_grid_attach(GTK_GRID(grid), tools::LogArea(log_.widget()), 0, 2, 3, 1);
  log_.SetOnDoubleClick([this](const std::string& line) { OnLbnDblclkLog(line); });

  start_ = tools::ToolButton(labels.start, "start", [this] { OnBnClickedStart(); });
  GtkWidget* close = tools::ToolButton(labels.close, "close", [this] { frame_.Close(); });
  GtkWidget* buttons = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  // Packing from the end puts the first one added rightmost, so Start lands to the left of Close.
  gtk_box_pack_end(GTK_BOX(buttons), close, FALSE, FALSE, 0);
  gtk_box_pack_end(GTK_BOX(buttons), start_, FALSE, FALSE, 0);
  gtk_grid_attach(GTK_GRID(grid), buttons, 0, 3, 3, 1);

  gtk_box_pack_start(frame_.content(), grid, TRUE, TRUE, 0);
}

void CminifyjsDlg::SetProgress(int percent) {
  gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(progress_bar_), percent / 100.0);
}

void CminifyjsDlg::OnBnClickedBrowse() {
  const std::optional<std::string> file = tools::ChooseFileToOpen(frame_.window(), {{"JS文件 (*.JS)", "js"}});
  if (!file) return;
  gtk_entry_set_text(GTK_ENTRY(path_field_), file->c_str());
  // The field shows just the latest choice; the queue keeps earlier ones too until the worker
  // takes them.
  queue_->Push(*file);
}

void CminifyjsDlg::OnBnClickedStart() {
  if (running_) return;  // the running worker takes what was chosen meanwhile
  SetProgress(0);
  running_ = true;
  // The thread is detached and can outlast the dialog, so it holds its own pointers to the queue
  // and the report.
  tools::StartToolWorker([queue = queue_, report = std::make_shared<Report>(*this)] {
    MinifyWorker(*queue, *report);
    report->RunEnded();
  }).detach();
}

void CminifyjsDlg::OnLbnDblclkLog(const std::string& line) {
  const std::string path = tools::PathInLogLine(line);
  if (!path.empty()) tools::OpenAsText(path);
}

}  // namespace scriptrim
