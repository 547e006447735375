/*
 * Reads the tools' INI file into one process-wide record. LoadToolSettings has ReadToolSettings
 * build a complete record from the file at ToolSettingsPath, then assigns it to the static that
 * GetToolSettings hands out by const reference. Two tables name the weight and threshold keys in
 * the order of the arrays they fill.
 */
#include "tools/common/tool_settings.h"

#include <string>
#include <string_view>
#include <system_error>

#include "platform/ini_file.h"
#include "platform/text.h"

namespace tools {
namespace {

constexpr size_t kTextCapacity = 260;

// Key i fills rule_weights[i], so usecdn is index 8; the order must stay that of the list in the
// header.
constexpr const char* kRuleWeightKeys[9] = {"keepalive", "gziptext", "compressimage", "cachestatic", "combinejscss",
                                            "minifyjs",  "cookies",  "noetags",       "usecdn"};

// The fallback is written as the file writes a value and goes through the same scan:
// ">100>80>60>30>0>5" becomes 100, 80, 60, 30, 0, 5.
struct ThresholdKey {
  const char* key;
  const char* fallback;
};
constexpr ThresholdKey kThresholdKeys[9] = {{"downloadspeed", ">100>80>60>30>0>5"},
                                            {"basedocdownloadspeed", ">200>150>100>60>0>5"},
                                            {"paintspeed", ">200>150>100>60>0>5"},
                                            {"firstscreentime", "<80<120<150<200<1000<5"},
                                            {"averagednstime", "<80<120<150<200<1000<5"},
                                            {"averageconnecttime", "<50<80<100<150<1000<5"},
                                            {"averagerespondtime", "<100<150<300<400<1000<5"},
                                            {"rightelementspercent", ">97>95>93>90>0>15"},
                                            {"pagestruct", ">90>80>60>40>0>40"}};

ToolSettings& MutableToolSettings() {
  static ToolSettings settings;
  return settings;
}

}  // namespace

// If the current directory cannot be read, `current` is empty and the result is the relative path
// config/config.ini; nothing is thrown.
std::filesystem::path ToolSettingsPath() {
  std::error_code error;
  std::filesystem::path current = std::filesystem::current_path(error);
  return current / "config" / "config.ini";
}

ToolSettings ReadToolSettings(const std::filesystem::path& file) {
  ToolSettings settings;
  auto read_int = [&file](const char* section, const char* key, int fallback) {
    return platform::GetPrivateProfileInt(section, key, fallback, file);
  };
  settings.language = read_int("general", "language", 0);
  settings.timeout = read_int("general", "timeout", 60);
  settings.popupwindow = read_int("general", "popupwindow", 1);
  settings.errorwindow = read_int("general", "errorwindow", 1);
  settings.activex = read_int("general", "activex", 0);
  for (size_t i = 0; i < settings.rule_weights.size(); ++i) {
    settings.rule_weights[i] = read_int("pagestructweight", kRuleWeightKeys[i], 10);
  }
  for (size_t i = 0; i < settings.thresholds.size(); ++i) {
    const ThresholdKey& key = kThresholdKeys[i];
    // A value in the file replaces the whole default row: ">7>8" gives 7, 8, 0, 0, 0, 0.
    const std::string text =
        platform::GetPrivateProfileString("pageperformance", key.key, key.fallback, kTextCapacity, file);
    // A row's direction is that of its default; unmatched values stay 0.
    platform::ScanDirectedUnsigneds(text, key.fallback[0], settings.thresholds[i].values);
  }
  return settings;
}

// Overwrites the record in place, so references from GetToolSettings stay valid but see the new
// values; no other thread may be reading meanwhile.
void LoadToolSettings() { MutableToolSettings() = ReadToolSettings(ToolSettingsPath()); }

const ToolSettings& GetToolSettings() { return MutableToolSettings(); }

}  // namespace tools
