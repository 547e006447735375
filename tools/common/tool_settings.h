#pragma once
// ToolSettings: what the side tools read from "config/config.ini" below the
// current directory at start-up. Started by the main program, a tool
// inherits its current directory; the tools never look beside their own
// executable and never write or create the file. A missing file or key
// gives the defaults below (so the interface is Chinese).
//
// Only `language` steers anything; the other values are read and held.
//
// Threads: LoadToolSettings runs first thing in main, before any other
// thread exists; afterwards the record is only read.

#include <array>
#include <cstdint>
#include <filesystem>

namespace tools {

struct ToolThresholdRow {
  std::array<uint32_t, 6> values{};
};

struct ToolSettings {
  int language = 0;  // 0 Simplified Chinese, anything else English
  int timeout = 60;
  int popupwindow = 1;
  int errorwindow = 1;
  int activex = 0;
  // keepalive, gziptext, compressimage, cachestatic, combinejscss, minifyjs,
  // cookies, noetags, usecdn
  std::array<int, 9> rule_weights{10, 10, 10, 10, 10, 10, 10, 10, 10};
  // downloadspeed, basedocdownloadspeed, paintspeed, firstscreentime,
  // averagednstime, averageconnecttime, averagerespondtime,
  // rightelementspercent, pagestruct
  std::array<ToolThresholdRow, 9> thresholds{};
};

// The current directory followed by "config/config.ini".
std::filesystem::path ToolSettingsPath();

// Every key of `file` with the tools' defaults; never fails.
ToolSettings ReadToolSettings(const std::filesystem::path& file);

// Fills the process-wide record from ToolSettingsPath().
void LoadToolSettings();

// The process-wide record (defaults until LoadToolSettings has run).
const ToolSettings& GetToolSettings();

}  // namespace tools
