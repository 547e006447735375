/*
 * Walks the blocks of an update list and edits them through a second string. Open loads the text
 * twice: text_ stays unchanged, so block offsets hold for the whole walk, while removals shorten
 * working_, which Close writes back. The mutex is held from a successful Open until Close or the
 * destructor.
 */
#include "launcher/update_list_file.h"

#include <fstream>
#include <iterator>

#include "platform/atomic_file.h"

namespace launcher {

namespace {

constexpr std::string_view kBlockOpen = "<file>";
constexpr std::string_view kBlockClose = "</file>";

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

UpdateListFile::~UpdateListFile() {
  // Gives back the lock alone: removals that Close has not written are lost.
  if (holding_) lock_.unlock();
}

void UpdateListFile::Clear() {
  path_.clear();
  text_.clear();
  working_.clear();
  read_position_ = 0;
  block_start_ = 0;
  block_end_ = 0;
}

// Must not be called again on the same object before Close, since the mutex is not recursive.
bool UpdateListFile::Open(const std::filesystem::path& path) {
  lock_.lock();
  holding_ = true;
  Clear();
  std::ifstream file(path, std::ios::binary);
  if (path.empty() || !file) {
    holding_ = false;
    lock_.unlock();
    return false;
  }
  path_ = path;
  text_.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  // The text ends at its first NUL, as a C string read of it would.
  text_.resize(std::min(text_.size(), text_.find('\0')));
  working_ = text_;
  return true;
}

bool UpdateListFile::Next() {
  size_t open = text_.find(kBlockOpen, read_position_);
  if (open == std::string::npos) return false;
  block_start_ = open;
  size_t close = text_.find(kBlockClose, open + kBlockOpen.size());
  if (close == std::string::npos) return false;
  block_end_ = close + kBlockClose.size();
  read_position_ = block_end_;
  return true;
}

bool UpdateListFile::GetValue(std::string_view tag, std::string* value) const {
  value->clear();
  std::string_view block = std::string_view(text_).substr(block_start_, block_end_ - block_start_);
  size_t found = block.find(tag);
  // An empty tag would be found at offset 0, so it is refused separately.
  if (tag.empty() || found == std::string_view::npos) return false;
  size_t value_start = found + tag.size();
  size_t value_end = block.find("</", value_start);
  if (value_end == std::string_view::npos) return false;
  *value = std::string(block.substr(value_start, std::min(value_end - value_start, kValueCapacity - 1)));
  return true;
}

void UpdateListFile::RemoveCurrentBlock() {
  // Before the first Next both offsets are 0, so nothing is removed.
  if (block_end_ <= block_start_) return;
  size_t end = block_end_;
  while (end < text_.size() && IsSpace(text_[end])) ++end;
  // Earlier removals have moved the block in the copy: find it by its text.
  std::string_view removed = std::string_view(text_).substr(block_start_, end - block_start_);
  size_t at = working_.find(removed);
  if (at != std::string::npos) working_.erase(at, removed.size());
}

bool UpdateListFile::Close() {
  // After a failed Open path_ is empty, so nothing is written and the result is false.
  bool written = !path_.empty() && platform::ReplaceFileAtomically(path_, working_);
  Clear();
  if (holding_) {
    holding_ = false;
    lock_.unlock();
  }
  return written;
}

}  // namespace launcher
