#pragma once
// What the fuzz targets share. Readers that take a path get the input
// through a file in the target's scratch folder: a private folder in memory
// (on /dev/shm when the system has it, else under $TMPDIR or /tmp), so that
// the programs' own writes, each flushed to disk, cost a fuzzer run next to
// nothing. The first use points HOME, the XDG folders and TMPDIR at it, so
// every folder a reader goes to lies there and the user's own folders are
// never touched; the folder is removed when the process exits.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace fuzz_support {

// The scratch folder, made on first use.
const std::filesystem::path& ScratchFolder();

// Writes the input into a file of the scratch folder and returns its path.
std::filesystem::path WriteScratchFile(std::string_view name, const uint8_t* data, size_t size);

// Writes the input into the file at path, making its folder.
void WriteInputFile(const std::filesystem::path& path, const uint8_t* data, size_t size);

// The bytes of the file at path; empty when it cannot be read.
std::string FileBytes(const std::filesystem::path& path);

inline std::string_view AsText(const uint8_t* data, size_t size) {
  return std::string_view(reinterpret_cast<const char*>(data), size);
}

// Ends the process as a crash does, so the fuzzer keeps the input: for a
// property of the code under test that the input broke.
[[noreturn]] void PropertyBroken(const char* what);

}  // namespace fuzz_support
