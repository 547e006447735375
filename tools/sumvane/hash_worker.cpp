/*
 * Turns queued paths into finished rows. HashWorker pops one path at a time and sends a regular
 * file to HashFile and anything else to HashFolder, which walks the sorted entries, recursing into
 * folders and passing files to HashFile. The stop flag is read between entries, so a file already
 * being hashed is completed.
 */
#include "tools/sumvane/hash_worker.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>

#include "tools/common/md5.h"
#include "tools/common/tool_language.h"
#include "tools/sumvane/sumvane_strings.h"

namespace sumvane {
namespace {

namespace fs = std::filesystem;

// Inserts the file's row at the top, hashes it and fills the row's cells.
void HashFile(DropListState& list, const std::string& name, const std::string& path) {
  // The row goes in before the file is read, so the calculating text stands in the time column
  // until SetRowTime replaces it.
  const uint64_t row = list.InsertRow(name, path, LoadSumvaneString(kStringCalculating));
  const auto start = std::chrono::steady_clock::now();
  char digest[tools::kMd5TextSize];
  const bool hashed = tools::Md5File(path.c_str(), digest) != nullptr;
  // Taken before the cells are written, so list updates do not count as hashing time.
  const auto elapsed = std::chrono::steady_clock::now() - start;
  list.SetRowDigest(row, hashed ? digest : LoadSumvaneString(kStringHashFailed));
  list.SetRowTime(row, FormatHashTime(std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count()));
}

// Entries that the walk skips: hidden ones, and those that are neither a
// file nor a folder (pipes, sockets, devices), the counterparts of the
// system attribute.
bool IsSkipped(const fs::directory_entry& entry) {
  // With an error code the queries return false instead of throwing, so a dangling link is
  // skipped.
  std::error_code error;
  if (entry.path().filename().string().starts_with('.')) return true;
  return !entry.is_regular_file(error) && !entry.is_directory(error);
}

std::vector<fs::directory_entry> SortedEntries(const std::string& folder) {
  std::vector<fs::directory_entry> entries;
  std::error_code error;
  // A folder that cannot be opened gives the end iterator at once, hence an empty list.
  for (fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, error), end;
       !error && it != end; it.increment(error)) {
    entries.push_back(*it);
  }
  // Directory order is unspecified; sorting makes the row order repeatable.
  std::sort(entries.begin(), entries.end(),
            [](const fs::directory_entry& a, const fs::directory_entry& b) { return a.path() < b.path(); });
  return entries;
}

}  // namespace

void HashWorker(const std::shared_ptr<DropListState>& list) {
  while (std::optional<std::string> path = list->PopPath()) {
    // For "/d/a.txt" the slash is at 2 and the name "a.txt"; a path without a slash is dropped.
    const size_t slash = path->rfind('/');
    if (slash == std::string::npos) continue;
    if (tools::CanOpenRegularFile(path->c_str())) {
      HashFile(*list, path->substr(slash + 1), *path);
    } else {
      HashFolder(*list, *path);
    }
  }
}

void HashFolder(DropListState& list, const std::string& folder) {
  for (const fs::directory_entry& entry : SortedEntries(folder)) {
    if (list.IsStopped()) return;
    if (IsSkipped(entry)) continue;
    std::error_code error;
    if (entry.is_directory(error)) {
      // is_directory follows links, so the link itself has to be tested separately.
      if (!entry.is_symlink(error)) HashFolder(list, entry.path().string());
    } else {
      HashFile(list, entry.path().filename().string(), entry.path().string());
    }
  }
}

std::string FormatHashTime(int64_t microseconds) {
  if (microseconds <= 0) return "< 0.001 ms";
  // 1234567 gives 1234 and 567; the padding turns 1 into "0.001".
  return tools::FormatToolText("%lld.%03lld  ms", static_cast<long long>(microseconds / 1000),
                               static_cast<long long>(microseconds % 1000));
}

}  // namespace sumvane
