#pragma once
// Reading files that must be plain files. The open never blocks, so a named
// pipe or a device in a file's place is refused instead of hanging the
// caller, and a folder or an oversized file is refused before any byte is
// read. Any thread.

#include <cstddef>
#include <filesystem>
#include <string>

namespace platform {

enum class RegularFileStatus { kRead, kMissing, kNotRegular, kTooLarge, kReadFailed };

// Opens path for reading when it is a regular file; the descriptor (close-on-
// exec, blocking again) or -1.
int OpenRegularFile(const std::filesystem::path& path, RegularFileStatus* status = nullptr);

// The whole file when it is a regular file of at most max_bytes.
RegularFileStatus ReadRegularFile(const std::filesystem::path& path, size_t max_bytes, std::string* bytes);

}  // namespace platform
