#pragma once
// Replacing a file so that a reader sees either the old content or the new,
// never a mixture: the bytes go to a temporary file in the same folder, are
// flushed to disk, and the temporary file is renamed over the target. A
// replaced file keeps its permission bits; a new one gets 0666 less umask.

#include <filesystem>
#include <string_view>

namespace platform {

// Returns false, leaving the old file untouched, when any step fails.
// `flush_to_disk` false skips waiting for the disk before the rename: for
// files derived from others, which a crash may cost but never half-write
// as seen by a reader, it saves most of the time of writing them.
bool ReplaceFileAtomically(const std::filesystem::path& target, std::string_view bytes, bool flush_to_disk = true);

}  // namespace platform
