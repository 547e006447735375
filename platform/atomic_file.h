#pragma once
// Replacing a file so that a reader sees either the old content or the new,
// never a mixture: the bytes go to a temporary file in the same folder, are
// flushed to disk, and the temporary file is renamed over the target. A
// replaced file keeps its permission bits; a new one gets 0666 less umask.

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

// A file written piece by piece beside its target, which it replaces only
// once complete: the same guarantees as ReplaceFileAtomically below, for
// writers that produce their bytes as they go. Dropped before Commit, it
// removes what it wrote and leaves the target as it was.
class AtomicFileWriter {
 public:
  explicit AtomicFileWriter(const std::filesystem::path& target);
  ~AtomicFileWriter();
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  // Where to write; null when the temporary file could not be made.
  std::FILE* file() const { return file_; }
  // Puts the file in the target's place (see ReplaceFileAtomically for
  // `flush_to_disk`); false, leaving the target untouched, when any write
  // or step failed.
  bool Commit(bool flush_to_disk = true);

 private:
  void Discard();

  std::filesystem::path target_;
  std::string temporary_;
  std::FILE* file_ = nullptr;
};

// Returns false, leaving the old file untouched, when any step fails.
// `flush_to_disk` false skips waiting for the disk before the rename: for
// files derived from others, which a crash may cost but never half-write
// as seen by a reader, it saves most of the time of writing them.
bool ReplaceFileAtomically(const std::filesystem::path& target, std::string_view bytes, bool flush_to_disk = true);

}  // namespace platform
