#pragma once
// What the fuzz targets share: readers that take a path get the input
// through a file of the target's own in the private temporary folder.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace fuzz_support {

// Writes the input into the target's scratch file and returns its path.
std::filesystem::path WriteScratchFile(std::string_view name, const uint8_t* data, size_t size);

inline std::string_view AsText(const uint8_t* data, size_t size) {
  return std::string_view(reinterpret_cast<const char*>(data), size);
}

}  // namespace fuzz_support
