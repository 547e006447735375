/*
 * Keeps the file list's data and its hashing worker in step without touching a widget. A drop
 * queues paths and starts a worker if none runs; the worker pops paths until the queue is empty or
 * a stop is set, writing its results as rows. Each change to the rows is also recorded and
 * announced, so that the widget can fetch it later. Menu commands act on the cell remembered from
 * the last right-click, which must therefore come first.
 */
#include "tools/sumvane/drop_list_ctrl.h"

#include <glib.h>

#include <utility>

#include "tools/common/tool_worker.h"
#include "tools/sumvane/hash_worker.h"
#include "tools/sumvane/sumvane_strings.h"

namespace sumvane {
namespace {

constexpr size_t kCopyLabelCharacters = 50;

}  // namespace

// Queueing and claiming happen under one lock, so two drops can't both start a worker. A drop on
// an idle list returns true; another during that run returns false and its paths just join the
// queue.
bool DropListState::QueuePathsAndClaimWorker(const std::vector<std::string>& paths) {
  std::lock_guard lock(mutex_);
  queue_.insert(queue_.end(), paths.begin(), paths.end());
  stop_ = 0;
  if (worker_running_) return false;
  worker_running_ = true;
  return true;
}

std::optional<std::string> DropListState::PopPath() {
  std::lock_guard lock(mutex_);
  if (stop_ != 0 || queue_.empty()) {
    stop_ = 1;
    // Given up under the same lock as the look at the queue: a drop either comes before it and is
    // popped, or after it and claims a new worker. No path is left between the two.
    worker_running_ = false;
    idle_.notify_all();
    return std::nullopt;
  }
  std::string path = std::move(queue_.front());
  queue_.pop_front();
  return path;
}

void DropListState::Stop() {
  std::lock_guard lock(mutex_);
  stop_ = 1;
}

bool DropListState::IsStopped() const {
  std::lock_guard lock(mutex_);
  return stop_ != 0;
}

void DropListState::WaitUntilIdle() const {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return !worker_running_; });
}

void DropListState::Detach() {
  std::lock_guard lock(mutex_);
  stop_ = 1;
  // A notice that Changed has already copied may still be called after this, so the hook must bear
  // running late.
  hooks_ = {};
}

void DropListState::Changed(RowChange change, std::unique_lock<std::mutex>& lock) {
  changes_.push_back(change);
  // Copied under the lock because Detach may clear it. The lock is released before the call, so
  // the hook may call back into this class; callers must not touch shared data afterwards.
  std::function<void()> notify = hooks_.rows_changed;
  lock.unlock();
  if (notify) notify();
}

HashRow* DropListState::FindRow(uint64_t id) {
  for (HashRow& row : rows_) {
    if (row.id == id) return &row;
  }
  return nullptr;
}

uint64_t DropListState::InsertRow(std::string name, std::string path, std::string time) {
  std::unique_lock lock(mutex_);
  // Ids start at 1 and are not reused, so a late write to a deleted row can't hit a newer one, and
  // 0 names no row.
  const uint64_t id = next_id_++;
  rows_.push_front(HashRow{id, std::move(name), {}, std::move(time), std::move(path)});
  Changed({RowChange::kInserted, id}, lock);
  return id;
}

void DropListState::SetRowDigest(uint64_t id, std::string digest) {
  std::unique_lock lock(mutex_);
  HashRow* row = FindRow(id);
  if (row == nullptr) return;  // deleted meanwhile
  row->digest = std::move(digest);
  Changed({RowChange::kUpdated, id}, lock);
}

void DropListState::SetRowTime(uint64_t id, std::string time) {
  std::unique_lock lock(mutex_);
  HashRow* row = FindRow(id);
  if (row == nullptr) return;
  row->time = std::move(time);
  Changed({RowChange::kUpdated, id}, lock);
}

void DropListState::DeleteRow(uint64_t id) {
  std::unique_lock lock(mutex_);
  if (FindRow(id) == nullptr) return;
  std::erase_if(rows_, [id](const HashRow& row) { return row.id == id; });
  Changed({RowChange::kRemoved, id}, lock);
}

void DropListState::DeleteAllRows() {
  std::unique_lock lock(mutex_);
  // Only the rows go: queued paths stay and still get hashed.
  rows_.clear();
  Changed({RowChange::kCleared, 0}, lock);
}

std::vector<HashRow> DropListState::Rows() const {
  std::lock_guard lock(mutex_);
  return {rows_.begin(), rows_.end()};
}

std::optional<HashRow> DropListState::Row(uint64_t id) const {
  std::lock_guard lock(mutex_);
  for (const HashRow& row : rows_) {
    if (row.id == id) return row;
  }
  return std::nullopt;
}

std::vector<RowChange> DropListState::TakeChanges() {
  std::lock_guard lock(mutex_);
  return std::exchange(changes_, {});
}

CDropListCtrl::CDropListCtrl(Hooks hooks)
    : state_(std::make_shared<DropListState>(DropListState::Hooks{std::move(hooks.rows_changed)})),
      copy_to_clipboard_(std::move(hooks.copy_to_clipboard)) {}

CDropListCtrl::~CDropListCtrl() {
  state_->Detach();
  // Destroying a joinable thread object would end the program. The worker has its own share of the
  // state, so it can finish after the list is gone.
  if (worker_.joinable()) worker_.detach();
}

void CDropListCtrl::OnDropFiles(const std::vector<std::string>& paths) {
  if (!state_->QueuePathsAndClaimWorker(paths)) return;  // the running worker takes them
  // The previous worker has already given up its claim; it is only returning.
  if (worker_.joinable()) worker_.join();
  worker_ = tools::StartToolWorker([state = state_] { HashWorker(state); });
}

void CDropListCtrl::OnRightClick(uint64_t row_id, int column) {
  clicked_row_ = row_id;
  clicked_column_ = column;
}

std::string CDropListCtrl::ClickedCellText() const {
  const std::optional<HashRow> row = state_->Row(clicked_row_);
  // The row may have been deleted since the click; the text is then empty.
  if (!row) return {};
  switch (clicked_column_) {
    case 0:
      return row->name;
    case 1:
      return row->digest;
    case 2:
      return row->time;
    default:
      return row->path;
  }
}

std::vector<RowMenuEntry> CDropListCtrl::RowMenu() const {
  std::vector<RowMenuEntry> menu;
  // The flag is also clear before the first drop, so the entry is offered then too.
  if (!state_->IsStopped()) menu.push_back({kCommandStop, LoadSumvaneString(kStringStop)});
  menu.push_back({kCommandCopy, CopyEntryLabel(ClickedCellText())});
  menu.push_back({kCommandDeleteRow, LoadSumvaneString(kStringDeleteRow)});
  menu.push_back({kCommandDeleteAll, LoadSumvaneString(kStringDeleteAll)});
  return menu;
}

void CDropListCtrl::OnCommand(int command) {
  switch (command) {
    case kCommandCopy:
      if (copy_to_clipboard_) copy_to_clipboard_(ClickedCellText());
      break;
    case kCommandDeleteRow:
      state_->DeleteRow(clicked_row_);
      break;
    case kCommandDeleteAll:
      state_->DeleteAllRows();
      break;
    case kCommandStop:
      state_->Stop();
      break;
    default:
      break;
  }
}

std::string CopyEntryLabel(const std::string& cell_text) {
  // Counted in characters, so that a name is never cut inside one.
  if (g_utf8_strlen(cell_text.c_str(), -1) <= static_cast<glong>(kCopyLabelCharacters)) {
    return "Copy \"" + cell_text + "\"";
  }
  // Past the check above the text has at least 51 characters, so stepping 50 forward stays inside
  // it.
  const char* end = g_utf8_offset_to_pointer(cell_text.c_str(), kCopyLabelCharacters);
  return "Copy \"" + std::string(cell_text.c_str(), end) + "...\"";
}

}  // namespace sumvane
