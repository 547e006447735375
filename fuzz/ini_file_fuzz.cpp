// Reading and rewriting an ini file of arbitrary bytes.
#include "fuzz/fuzz_support.h"
#include "platform/ini_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto path = fuzz_support::WriteScratchFile("settings.ini", data, size);
  for (const std::string& section : platform::GetPrivateProfileSectionNames(path)) {
    platform::GetPrivateProfileString(section, "key", "", 260, path);
    platform::GetPrivateProfileInt(section, "number", 0, path);
  }
  // The write comes last so that the reads above see the input's own bytes; it must then cope with
  // whatever malformed text is already in the file.
  platform::WritePrivateProfileString("section", "key", "value", path);
  return 0;
}
