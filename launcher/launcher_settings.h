#pragma once
// The settings of the launcher, read once at start from "cfg.ini" in its
// program folder. Only the update server's host and the path of the update
// list are used, and the maker's home page as the address of the
// connectivity probe; every other value is read and held as it is.
//
// Written once on the main thread before the watchdog starts; read-only
// afterwards, so any thread may read it then.

#include <filesystem>
#include <string>
#include <vector>

namespace launcher {

struct LauncherSettings {
  int silent = 0;
  int language = 0;  // non-zero: English
  std::string update_host;  // [upd] srv
  std::string update_list_path;  // [upd] xml
  std::string home_page;  // [page] Kestrin
  struct HeldValue {
    std::string section;
    std::string key;
    std::string value;
  };
  std::vector<HeldValue> held_values;  // every other key, in file-table order
};

std::filesystem::path LauncherSettingsFile(const std::filesystem::path& program_folder);

// Fills settings from the file; a missing file or key gives the defaults.
void LoadLauncherSettings(const std::filesystem::path& program_folder, LauncherSettings* settings);

}  // namespace launcher
