#pragma once
// The settings the charts are drawn and scored with, read from the
// program's "config.ini": the detail columns of the element list, the nine
// page-structure rule weights and the nine threshold rows. A missing file,
// key or number gives the program's default.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

namespace chart {

// The columns of the element list, in the order the settings list them.
enum Column {
  kColNo,
  kColStart,
  kColTimeChart,
  kColTime,
  kColSent,
  kColReceived,
  kColResult,
  kColType,
  kColIp,
  kColLocation,
  kColUrl,
  kColDns,
  kColTcp,
  kColRequestType,
  kColAsyncLoad,
  kColumnCount
};

// The page-structure rules, in the order of their weights.
enum Rule {
  kKeepAlive,
  kGzipText,
  kCompressImage,
  kCacheStatic,
  kCombineJsCss,
  kMinifyJs,
  kCookies,
  kNoEtags,
  kUseCdn,
  kRuleCount
};

// The threshold rows, in the order the settings list them.
enum Measure {
  kDownloadSpeed,
  kBaseDocSpeed,
  kPaintSpeed,
  kFirstScreenTime,
  kAverageDns,
  kAverageConnect,
  kAverageRespond,
  kRightElements,
  kPageStruct,
  kMeasureCount
};

// One threshold row: five grade bounds from best to worst and the row's
// weight. Larger values are better when direction is '>', smaller when '<'.
struct ThresholdRow {
  char direction = '>';
  std::array<uint32_t, 5> bounds{};
  uint32_t weight = 0;
};

struct ChartSettings {
  std::array<bool, kColumnCount> columns{};
  std::array<int, kRuleCount> rule_weights{};
  std::array<ThresholdRow, kMeasureCount> rows{};
};

// The key of each column, rule and row in "config.ini".
const char* ColumnKey(Column column);
const char* RuleKey(Rule rule);
const char* MeasureKey(Measure measure);

ChartSettings DefaultChartSettings();

// Reads the settings from `file`; what is missing keeps its default.
ChartSettings ReadChartSettings(const std::filesystem::path& file);

// The program's "config.ini", where the settings dialogs write.
std::filesystem::path ProgramSettingsFile();

}  // namespace chart
