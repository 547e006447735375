/*
 * Lets the user queue one picture or a folder's files, choose a quality and have a worker thread
 * convert them. Browsing fills the shared batch state, and Start hands that state, the quality and
 * a Report to the worker. Progress and the end of the batch come back as tasks posted to the
 * window thread, where the widgets are updated. The running_ flag is set by Start and cleared by
 * the posted end of the batch, so one batch runs at a time.
 */
#include "tools/pictrim/pictrim_dialog.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "platform/message_box.h"
#include "tools/common/tool_file_chooser.h"
#include "tools/common/tool_language.h"
#include "tools/common/tool_shell.h"
#include "tools/common/tool_widgets.h"
#include "tools/common/tool_worker.h"
#include "tools/pictrim/image_names.h"
#include "tools/pictrim/pictrim_strings.h"

namespace pictrim {
namespace {

namespace fs = std::filesystem;

// Index of the second entry appended to mode_ in BuildControls; the two have to stay in step.
constexpr int kFolderMode = 1;

// The files of a folder, without its subfolders, in name order.
std::vector<std::string> FilesIn(const fs::path& folder) {
  std::vector<std::string> files;
  std::error_code error;
  // The error_code forms keep this from throwing: a folder that cannot be opened gives an empty
  // list, and an error on the way ends the list with the files found so far.
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    std::error_code kind_error;
    // Links are followed, so a link to a folder is left out too. An entry whose kind cannot be
    // read counts as a file and is kept.
    if (!it->is_directory(kind_error)) files.push_back(it->path().string());
  }
  // Directory order is unspecified. The comparison is by bytes, so 10.jpg comes before 2.jpg and
  // Z.jpg before a.jpg.
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace

// The worker's reports, carried to the widgets on the window thread.
class CimagecpDlg::Report : public CompressReport {
 public:
  // Holds alive_ weakly, so a report still in the worker's hands does not prolong it.
  explicit Report(CimagecpDlg& dialog) : dialog_(&dialog), alive_(dialog.alive_) {}
  void Log(std::string line) override { dialog_->log_.AppendLine(std::move(line)); }
  void Progress(int percent) override {
    Post([percent](CimagecpDlg& dialog) { dialog.ShowPercent(percent); });
  }
  void BatchDone() {
    Post([](CimagecpDlg& dialog) { dialog.OnBatchDone(); });
  }

 private:
  void Post(std::function<void(CimagecpDlg&)> work) {
    // The work is moved into the task because it runs later, after Post has returned.
    tools::PostToWindowThreadWhile(alive_, [dialog = dialog_, work = std::move(work)] { work(*dialog); });
  }
  CimagecpDlg* dialog_;  // used on the window thread only, while alive_ holds
  std::weak_ptr<void> alive_;
};

CimagecpDlg::CimagecpDlg() : frame_(kPictrimIdentity) {
  gtk_window_set_default_size(frame_.window(), 760, 480);
  BuildControls();
}

CimagecpDlg::~CimagecpDlg() = default;

void CimagecpDlg::BuildControls() {
  const PictrimLabels& labels = PictrimDialogLabels();
  GtkWidget* grid = tools::DialogGrid();

  path_field_ = tools::NamedWidget(gtk_entry_new(), "path");
  gtk_editable_set_editable(GTK_EDITABLE(path_field_), FALSE);
  gtk_widget_set_hexpand(path_field_, TRUE);
  browse_ = tools::ToolButton("...", "browse", [this] { OnBnClickedBrowse(); });
  mode_ = tools::NamedWidget(gtk_combo_box_text_new(), "mode");
  gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(mode_), labels.single_image);
  gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(mode_), labels.many_images);
  gtk_grid_attach(GTK_GRID(grid), tools::FieldLabel(labels.path), 0, 0, 1, 1);
  gtk_grid_attach(GTK_GRID(grid), path_field_, 1, 0, 1, 1);
  gtk_grid_attach(GTK_GRID(grid), browse_, 2, 0, 1, 1);
  gtk_grid_attach(GTK_GRID(grid), mode_, 3, 0, 1, 1);

  slider_ = tools::NamedWidget(gtk_scale_new_with_range(GTK_ORIENTATION_HORIZONTAL, 1, 100, 1), "quality");
  gtk_scale_set_draw_value(GTK_SCALE(slider_), FALSE);
  gtk_range_set_value(GTK_RANGE(slider_), 50);
  quality_label_ = tools::NamedWidget(gtk_label_new("100%"), "quality-label");
  g_signal_connect(slider_, "value-changed", G_CALLBACK(+[](GtkRange*, gpointer self) {
                     // GTK passes back the plain pointer given at connection, so the captureless
                     // lambda casts it to reach the member function.
                     static_cast<CimagecpDlg*>(self)->OnHScroll();
                   }),
                   this);
  // The value was set before the signal was connected, so no handler ran for it; this call turns
  // the label's initial 100% into 50%. The label must exist by now, as OnHScroll writes to it.
  OnHScroll();
  gtk_grid_attach(GTK_GRID(grid), tools::FieldLabel(labels.quality), 0, 1, 1, 1);
  gtk_grid_attach(GTK_GRID(grid), slider_, 1, 1, 1, 1);
  gtk_grid_attach(GTK_GRID(grid), quality_label_, 2, 1, 1, 1);

  progress_bar_ = tools::NamedWidget(gtk_progress_bar_new(), "progress");
  gtk_widget_set_valign(progress_bar_, GTK_ALIGN_CENTER);
  progress_label_ = tools::NamedWidget(gtk_label_new("0%"), "progress-label");
  gtk_grid_attach(GTK_GRID(grid), progress_bar_, 0, 2, 2, 1);
  gtk_grid_attach(GTK_GRID(grid), progress_label_, 2, 2, 1, 1);

  gtk_grid_attach(GTK_GRID(grid), tools::LogArea(log_.widget()), 0, 3, 4, 1);
  log_.SetOnDoubleClick([this](const std::string& line) { OnLbnDblclkLog(line); });

  open_ = tools::ToolButton(labels.open, "open", [this] { OnBnClickedOpen(); });
  start_ = tools::ToolButton(labels.start, "start", [this] { OnBnClickedStart(); });
  GtkWidget* close = tools::ToolButton(labels.close, "close", [this] { frame_.Close(); });
  GtkWidget* buttons = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_box_pack_start(GTK_BOX(buttons), open_, FALSE, FALSE, 0);
  gtk_box_pack_end(GTK_BOX(buttons), close, FALSE, FALSE, 0);
  gtk_box_pack_end(GTK_BOX(buttons), start_, FALSE, FALSE, 0);
  gtk_grid_attach(GTK_GRID(grid), buttons, 0, 4, 4, 1);

  gtk_box_pack_start(frame_.content(), grid, TRUE, TRUE, 0);
}

void CimagecpDlg::OnHScroll() {
  const int quality = static_cast<int>(gtk_range_get_value(GTK_RANGE(slider_)));
  gtk_label_set_text(GTK_LABEL(quality_label_), tools::FormatToolText("%d%%", quality).c_str());
}

void CimagecpDlg::ShowPercent(int percent) {
  // GTK takes a fraction from 0 to 1, so 42 becomes 0.42; dividing by the integer 100 would give 0
  // for every value below 100.
  gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(progress_bar_), percent / 100.0);
  gtk_label_set_text(GTK_LABEL(progress_label_), tools::FormatToolText("%d%%", percent).c_str());
}

void CimagecpDlg::OnBnClickedBrowse() {
  // GTK answers -1 while no entry is chosen, which leads to the single-file branch below.
  if (gtk_combo_box_get_active(GTK_COMBO_BOX(mode_)) == kFolderMode) {
    batch_ = true;
    const std::optional<std::string> folder = tools::ChooseFolder(frame_.window());
    if (!folder) return;
    // Joining with an empty name adds a trailing separator: /a/pics becomes /a/pics/.
    path_text_ = (fs::path(*folder) / "").string();
    gtk_entry_set_text(GTK_ENTRY(path_field_), path_text_.c_str());
    for (std::string& file : FilesIn(*folder)) {
      // Queued without a look at the file's extension, unlike the single choice, whose dialog
      // offers filters.
      batch_state_->queue.Push(std::move(file));
      ++batch_state_->total;
    }
    return;
  }
  batch_ = false;
  const std::optional<std::string> file = tools::ChooseFileToOpen(
      frame_.window(), {{"JPG文件 (*.JPG)", "jpg"}, {"JPEG文件 (*.JPEG)", "jpeg"}, {"BMP文件 (*.BMP)", "bmp"},
                        {"PNG文件 (*.PNG)", "png"}});
  if (!file) return;
  path_text_ = *file;
  gtk_entry_set_text(GTK_ENTRY(path_field_), path_text_.c_str());
  batch_state_->queue.Push(*file);
  ++batch_state_->total;
}

void CimagecpDlg::OnBnClickedStart() {
  // Start is also greyed out while a batch runs; this holds even if the handler is reached another
  // way.
  if (running_) return;  // one batch at a time
  // The field is read-only and is emptied after each batch, so text in it means that something was
  // chosen since the last one.
  if (gtk_entry_get_text_length(GTK_ENTRY(path_field_)) == 0) {
    platform::ShowMessageBox(LoadPictrimString(kStringChooseFile), frame_.caption(), platform::kMessageBoxOk);
    return;
  }
  ShowPercent(0);
  running_ = true;
  gtk_widget_set_sensitive(start_, FALSE);
  // Read here, on the window thread, and passed on as a number, so moving the slider during a
  // batch does not change that batch.
  const int quality = static_cast<int>(gtk_range_get_value(GTK_RANGE(slider_)));
  // The thread is detached and nobody waits for it, so the lambda holds its own references to the
  // batch state and the report. BatchDone comes after CompressWorker returns, which keeps Start
  // disabled until the whole batch is through.
  tools::StartToolWorker([batch = batch_state_, report = std::make_shared<Report>(*this), quality] {
    CompressWorker(*batch, quality, *report);
    report->BatchDone();
  }).detach();
}

void CimagecpDlg::OnBatchDone() {
  running_ = false;
  gtk_widget_set_sensitive(start_, TRUE);
  // Only the field is cleared. path_text_ stays, so Open still finds the last choice after the
  // batch, while Start asks for a new one.
  gtk_entry_set_text(GTK_ENTRY(path_field_), "");
}

void CimagecpDlg::OnBnClickedOpen() {
  if (path_text_.empty()) return;
  // For a folder the chosen folder itself is opened; for a single picture the output's path is
  // worked out from the source's and shown in the file manager.
  if (batch_) return tools::OpenWithShell(path_text_);
  const fs::path output = OutputPathFor(path_text_);
  if (!output.empty()) tools::ShowInFileManager(output.string());
}

void CimagecpDlg::OnLbnDblclkLog(const std::string& line) {
  const std::string path = tools::PathInLogLine(line);
  // Log lines without a path in them are ignored.
  if (!path.empty()) tools::OpenWithShell(path);
}

}  // namespace pictrim
