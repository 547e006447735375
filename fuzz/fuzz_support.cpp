#include "fuzz/fuzz_support.h"

#include <fstream>

#include "platform/folders.h"

namespace fuzz_support {

std::filesystem::path WriteScratchFile(std::string_view name, const uint8_t* data, size_t size) {
  std::filesystem::path path = platform::PrivateTempFolder() / std::string(name);
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                 static_cast<std::streamsize>(size));
  return path;
}

}  // namespace fuzz_support
