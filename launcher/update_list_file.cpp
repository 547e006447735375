#include "launcher/update_list_file.h"

#include <fstream>
#include <iterator>

#include "platform/atomic_file.h"

namespace launcher {

namespace {

constexpr std::string_view kBlockOpen = "<file>";
constexpr std::string_view kBlockClose = "</file>";
// Where the next block's search resumes, counted from the start of "</file>".
constexpr size_t kResumeOffset = 10;
// How much of a block identifies it when it is removed from the copy.
constexpr size_t kBlockKeySize = 63;

}  // namespace

UpdateListFile::~UpdateListFile() {
  if (holding_) lock_.unlock();
}

void UpdateListFile::Clear() {
  path_.clear();
  text_.clear();
  working_.clear();
  read_position_ = 0;
  block_start_ = 0;
}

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
  size_t close = text_.find(kBlockClose, open);
  if (close == std::string::npos) return false;
  read_position_ = std::min(close + kResumeOffset, text_.size());
  return true;
}

bool UpdateListFile::GetValue(std::string_view tag, std::string* value) const {
  value->clear();
  size_t found = text_.find(tag, block_start_);
  if (found == std::string::npos) return false;
  size_t value_start = found + tag.size();
  size_t value_end = text_.find("</", value_start);
  if (value_end == std::string::npos) return false;
  *value = text_.substr(value_start, std::min(value_end - value_start, kValueCapacity - 1));
  return true;
}

void UpdateListFile::RemoveCurrentBlock() {
  std::string key = text_.substr(block_start_, kBlockKeySize);
  size_t at = working_.find(key);
  if (key.empty() || at == std::string::npos) return;
  working_ = working_.substr(0, at) + text_.substr(read_position_);
}

bool UpdateListFile::Close() {
  bool written = !path_.empty() && platform::ReplaceFileAtomically(path_, working_);
  Clear();
  if (holding_) {
    holding_ = false;
    lock_.unlock();
  }
  return written;
}

}  // namespace launcher
