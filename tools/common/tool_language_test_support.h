#pragma once
// For tests of the tools' windows and workers: the tools' language setting
// for as long as the object lives, as a "config/config.ini" below the
// current directory sets it, applied to the calling thread too. Main thread
// only; the current directory and the settings come back afterwards.

#include <filesystem>
#include <string>

#include "testing/test_home.h"
#include "tools/common/tool_language.h"
#include "tools/common/tool_settings.h"

namespace tools {

class ScopedToolLanguageSetting {
 public:
  ScopedToolLanguageSetting(const std::filesystem::path& folder, int language)
      : previous_(std::filesystem::current_path()) {
    testing_support::WriteFileBytes(folder / "config" / "config.ini",
                                    "[general]\nlanguage=" + std::to_string(language) + "\n");
    std::filesystem::current_path(folder);
    LoadToolSettings();
    ApplyToolLanguage();
  }
  ~ScopedToolLanguageSetting() {
    std::filesystem::current_path(previous_);
    LoadToolSettings();
    ApplyToolLanguage();
  }
  ScopedToolLanguageSetting(const ScopedToolLanguageSetting&) = delete;
  ScopedToolLanguageSetting& operator=(const ScopedToolLanguageSetting&) = delete;

 private:
  std::filesystem::path previous_;
};

}  // namespace tools
