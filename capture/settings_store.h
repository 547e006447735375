#pragma once
// SettingsStore: the settings of Ferrolux, kept in "config.ini" under
// "Kestrin/Ferrolux3.0/" in the common application-data folder.
//
// Construction reads every key with its default and writes each straight
// back, so that after the first start the file holds the complete set of
// keys in a fixed order; the file is never read again. Each setter stores
// its value and writes that one key at once. Failed writes are silent: the
// values in memory stay in force for the run. Fields are read directly.
//
// Threads: built before other threads exist (GetSettingsStore at the start
// of main), then read and written on the window thread only; no lock.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace capture {

// The nine page-structure rule weights, in file order.
enum class RuleWeight { kKeepAlive, kGzipText, kCompressImage, kCacheStatic, kCombineJsCss, kMinifyJs,
                        kCookies, kNoEtags, kUseCdn };
inline constexpr size_t kRuleWeightCount = 9;

// The nine performance threshold rows, in file order.
enum class Threshold { kDownloadSpeed, kBaseDocDownloadSpeed, kPaintSpeed, kFirstScreenTime, kAverageDnsTime,
                       kAverageConnectTime, kAverageRespondTime, kRightElementsPercent, kPageStruct };
inline constexpr size_t kThresholdCount = 9;

// The detail-list column flags, in declaration order (the file writes
// "ayncload" before "requesttype").
enum class DetailColumn { kNo, kStart, kTimeChart, kTime, kSent, kReceived, kResult, kType, kIp, kLocation,
                          kUrl, kDns, kTcp, kRequestType, kAyncLoad };
inline constexpr size_t kDetailColumnCount = 15;

// One threshold row: five grade bounds from best to worst, then the weight.
struct ThresholdRow {
  std::array<uint32_t, 6> values{};
};

class SettingsStore {
 public:
  // The longest data folder the store takes, in bytes.
  static constexpr size_t kMaxDataPathLength = 259;

  // Finds or creates the settings folder and runs LoadSettings.
  SettingsStore();

  // The start-up read: every key with its default, each written back.
  void LoadSettings();

  // Refuses (false, nothing changed) a folder longer than
  // kMaxDataPathLength or holding a line break.
  bool SetDataPath(std::string_view folder);
  void SetLoadTimeout(int seconds);
  void SetFirstHeight(int pixels);
  void SetPopupWindow(int flag);
  void SetJsEnabled(int flag);
  void SetActiveX(int flag);
  void SetDisableCache(int flag);
  void SetRuleWeight(RuleWeight rule, int weight);
  // text is the composed row, such as ">120>80>50>30>0>5"; it is parsed into
  // the row's values and written as given. Refuses text with a line break.
  bool SetThresholdRow(Threshold row, std::string_view text);

  int RuleWeightValue(RuleWeight rule) const { return rule_weights[static_cast<size_t>(rule)]; }
  const ThresholdRow& ThresholdValue(Threshold row) const { return thresholds[static_cast<size_t>(row)]; }
  int DetailColumnValue(DetailColumn column) const { return detail_columns[static_cast<size_t>(column)]; }

  // Creates every missing folder along path, one level at a time; a level
  // that cannot be made is skipped.
  static void CreateFolderPath(const std::filesystem::path& path);
  // The local time formatted with strftime; empty when formatting fails or
  // the result would not fit 127 characters.
  static std::string FormatLocalTime(const char* format);
  // FormatLocalTime(format) + "_" + name.
  static std::string MakeTimeStampedName(std::string_view name, const char* format);

  std::string defdatapath;  // data folder, ends with "/"
  std::filesystem::path settings_file_path;
  int language = 0;
  int timeout = 60;
  int popupwindow = 1;
  int errorwindow = 1;
  int activex = 1;
  int disablecache = 1;
  int jsenabled = 1;
  int firstheight = 600;
  std::array<int, kRuleWeightCount> rule_weights{};
  std::array<ThresholdRow, kThresholdCount> thresholds{};
  int startcloud = 0;
  std::array<int, kDetailColumnCount> detail_columns{};

 private:
  int ReadInt(const char* section, const char* key, int fallback) const;
  void WriteText(const char* section, const char* key, std::string_view text) const;
  void WriteDecimal(const char* section, const char* key, int value) const;
  void WriteFlag(const char* section, const char* key, int value) const;
  void LoadThresholdRow(size_t row);
};

// The process-wide store, built on the first call; main calls it first
// thing, so that nothing reads the settings during static initialisation.
SettingsStore& GetSettingsStore();

}  // namespace capture
