// "config.ini" as Ferrolux reads it at start-up: every key read with its
// default and written straight back. After that first start the file holds
// the complete set of keys, so a second start must leave it as it is.
#include <string>

#include "capture/settings_store.h"
#include "fuzz/fuzz_support.h"
#include "platform/folders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::filesystem::path file = [] {
    fuzz_support::ScratchFolder();  // the settings folder in memory
    return platform::CommonAppDataFolder() / "Kestrin" / "Ferrolux3.0" / "config.ini";
  }();
  fuzz_support::WriteInputFile(file, data, size);

  capture::SettingsStore first_start;
  const std::string written = fuzz_support::FileBytes(file);
  capture::SettingsStore second_start;
  if (fuzz_support::FileBytes(file) != written)
    fuzz_support::PropertyBroken("a second start rewrote config.ini");
  return 0;
}
