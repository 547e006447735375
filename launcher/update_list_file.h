#pragma once
// Reader and editor of an update list ("UpdateXml.xml"): a text made of
// blocks from "<file>" to the following "</file>", each holding tags whose
// value runs from the end of the opening tag to the next "</". A block is
// read and removed exactly: its tags are looked up inside it only, the next
// block may follow right after "</file>", and a removal takes the block and
// the white space after it, nothing of what follows.
//
// Open takes the reader's lock and Close gives it back, so that every read,
// lookup and removal of one opening happens under it. One reader per update
// run; the run's thread is its only user.

#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

namespace launcher {

class UpdateListFile {
 public:
  static constexpr size_t kValueCapacity = 260;  // a value is cut to 259 bytes

  UpdateListFile() = default;
  ~UpdateListFile();
  UpdateListFile(const UpdateListFile&) = delete;
  UpdateListFile& operator=(const UpdateListFile&) = delete;

  // Reads the whole file; false (and the lock released) when it cannot.
  bool Open(const std::filesystem::path& path);
  // Moves to the next block; false when there is none.
  bool Next();
  // The value of tag (for example "<name>") in the current block; false when
  // the block lacks the tag or a following "</".
  bool GetValue(std::string_view tag, std::string* value) const;
  // Drops the current block from the copy that Close writes back.
  void RemoveCurrentBlock();
  // Writes the (possibly shortened) copy back and releases the lock.
  bool Close();

 private:
  void Clear();

  std::mutex lock_;
  bool holding_ = false;
  std::filesystem::path path_;
  std::string text_;
  std::string working_;
  size_t read_position_ = 0;
  size_t block_start_ = 0;
  size_t block_end_ = 0;  // just after the block's "</file>"
};

}  // namespace launcher
