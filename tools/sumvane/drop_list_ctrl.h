#pragma once
// CDropListCtrl: what the file page's list holds and does, apart from its
// widget: the queue of dropped paths, the hashing worker, the rows (name,
// digest, time, full path; newest at the top), the stop flag and the cell of
// the last right-click with the menu it offers.
//
// One worker runs at a time: a drop while it runs leaves the new paths to
// it, so that every dropped path is hashed once. The stop flag is 0 after
// construction and after a drop, 1 once the user stopped or the worker
// found the queue empty. A stop leaves the queued paths for the next drop.
//
// Threads: drops, right-clicks, commands and the destructor come from the
// window thread; the worker takes paths and writes rows from its own
// thread. Everything shared sits behind one lock. `rows_changed` is called
// on whichever thread changed the rows (after the lock is released); the
// widget then takes the changes with TakeChanges on the window thread.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace sumvane {

struct HashRow {
  uint64_t id = 0;
  std::string name;    // column 0
  std::string digest;  // column 1
  std::string time;    // column 2
  std::string path;    // column 3
};

// What happened to the rows, in order, for the widget to mirror.
struct RowChange {
  enum Kind { kInserted, kUpdated, kRemoved, kCleared } kind;
  uint64_t id;
};

// The commands of the row menu.
enum RowMenuCommand { kCommandCopy = 2024, kCommandDeleteRow = 2026, kCommandDeleteAll = 2027, kCommandStop = 2028 };

struct RowMenuEntry {
  int command;
  std::string label;
};

// The rows, the queue and the stop flag: shared by the list and its worker,
// which may outlive the list (a worker is never waited for).
class DropListState {
 public:
  struct Hooks {
    std::function<void()> rows_changed;  // must only post to the window thread
  };
  explicit DropListState(Hooks hooks) : hooks_(std::move(hooks)) {}

  // Appends paths and clears the stop flag; true when no worker runs, in
  // which case the caller starts one (it then counts as running).
  bool QueuePathsAndClaimWorker(const std::vector<std::string>& paths);
  // The oldest queued path, or nullopt when the worker is to end: the queue
  // is empty or the stop flag is set; either way the flag is set and the
  // worker counts as gone. A path stays queued when the stop came first.
  std::optional<std::string> PopPath();
  void Stop();
  bool IsStopped() const;
  void WaitUntilIdle() const;
  // Silences the hooks: the list is going.
  void Detach();

  uint64_t InsertRow(std::string name, std::string path, std::string time);
  void SetRowDigest(uint64_t id, std::string digest);
  void SetRowTime(uint64_t id, std::string time);
  void DeleteRow(uint64_t id);
  void DeleteAllRows();

  std::vector<HashRow> Rows() const;
  std::optional<HashRow> Row(uint64_t id) const;
  std::vector<RowChange> TakeChanges();

 private:
  void Changed(RowChange change, std::unique_lock<std::mutex>& lock);
  HashRow* FindRow(uint64_t id);

  mutable std::mutex mutex_;
  mutable std::condition_variable idle_;
  Hooks hooks_;
  std::deque<std::string> queue_;
  int stop_ = 0;
  bool worker_running_ = false;
  std::deque<HashRow> rows_;  // front is the top row
  uint64_t next_id_ = 1;
  std::vector<RowChange> changes_;
};

class CDropListCtrl {
 public:
  struct Hooks {
    std::function<void()> rows_changed;  // any thread; must only post to the window thread
    std::function<void(const std::string& text)> copy_to_clipboard;  // window thread
  };

  explicit CDropListCtrl(Hooks hooks = {});
  // Stops the worker at its next entry and leaves it to finish on its own.
  ~CDropListCtrl();
  CDropListCtrl(const CDropListCtrl&) = delete;
  CDropListCtrl& operator=(const CDropListCtrl&) = delete;

  // Window thread.
  void OnDropFiles(const std::vector<std::string>& paths);
  // Remembers the clicked row and column (0..3) for the menu and commands.
  void OnRightClick(uint64_t row_id, int column);
  std::vector<RowMenuEntry> RowMenu() const;
  void OnCommand(int command);

  // Any thread.
  DropListState& state() const { return *state_; }

 private:
  std::string ClickedCellText() const;

  std::shared_ptr<DropListState> state_;
  std::function<void(const std::string&)> copy_to_clipboard_;
  std::thread worker_;
  uint64_t clicked_row_ = 0;
  int clicked_column_ = 0;
};

// The copy entry's label for a cell text: 'Copy "text"', or the first 50
// characters followed by "..." inside the quotes when it is longer.
std::string CopyEntryLabel(const std::string& cell_text);

}  // namespace sumvane
