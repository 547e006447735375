/*
 * Turns the settings file into a ChartSettings value and supplies the built-in values for whatever
 * the file lacks. The tables hold keys and defaults in the order of the Column, Rule and Measure
 * enumerators, so one index picks the key, its default and the slot in the result.
 * DefaultChartSettings and ReadChartSettings both send their rows through ParseRow, so a default
 * row and a stored row are interpreted alike. No state is kept between calls.
 */
#include "outside/plugins/chart_settings.h"

#include <span>

#include "platform/folders.h"
#include "platform/ini_file.h"
#include "platform/text.h"

namespace chart {

namespace {

// Indexed by Column, so a key must stand at its enumerator's position. The file is searched for
// exactly this text, which makes the spelling "ayncload" part of the stored format.
constexpr const char* kColumnKeys[kColumnCount] = {
    "no", "start",    "timechart", "time", "sent", "received",    "result",  "type",
    "ip", "location", "url",       "dns",  "tcp",  "requesttype", "ayncload"};
constexpr const char* kRuleKeys[kRuleCount] = {"keepalive",   "gziptext",     "compressimage",
                                               "cachestatic", "combinejscss", "minifyjs",
                                               "cookies",     "noetags",      "usecdn"};
// Indexed by Rule; the nine values add up to 100.
constexpr int kDefaultWeights[kRuleCount] = {9, 20, 20, 20, 5, 8, 5, 5, 8};
constexpr const char* kMeasureKeys[kMeasureCount] = {
    "downloadspeed",      "basedocdownloadspeed", "paintspeed",           "firstscreentime", "averagednstime",
    "averageconnecttime", "averagerespondtime",   "rightelementspercent", "pagestruct"};
// Five bounds from best to worst, then the row's weight, each number behind the direction sign:
// "<1<3<4<5<8<8" gives the bounds 1, 3, 4, 5, 8 and the weight 8. The nine weights add up to 100.
constexpr const char* kDefaultRows[kMeasureCount] = {
    ">120>80>50>30>0>5",      ">180>120>80>50>0>5",    ">110>70>50>30>0>5",       "<1<3<4<5<8<8",
    "<80<120<200<350<1000<5", "<50<80<150<300<1000<6", "<150<300<500<700<1000<7", ">100>98>95>90>0>9",
    ">85>75>60>40>0>50"};

// A row's text as the settings store reads it: the first character gives
// the direction, values missing from the text stay 0.
ThresholdRow ParseRow(std::string_view text) {
  ThresholdRow row;
  // An empty text, or one that starts with something other than '<', counts as '>'.
  row.direction = !text.empty() && text[0] == '<' ? '<' : '>';
  uint32_t values[6] = {};
  platform::ScanDirectedUnsigneds(text, row.direction, std::span<uint32_t>(values));
  for (int i = 0; i < 5; ++i) row.bounds[i] = values[i];
  row.weight = values[5];
  return row;
}

}  // namespace

const char* ColumnKey(Column column) { return kColumnKeys[column]; }
const char* RuleKey(Rule rule) { return kRuleKeys[rule]; }
const char* MeasureKey(Measure measure) { return kMeasureKeys[measure]; }

ChartSettings DefaultChartSettings() {
  ChartSettings settings;
  settings.columns.fill(true);
  for (int rule = 0; rule < kRuleCount; ++rule) settings.rule_weights[rule] = kDefaultWeights[rule];
  for (int row = 0; row < kMeasureCount; ++row) settings.rows[row] = ParseRow(kDefaultRows[row]);
  return settings;
}

ChartSettings ReadChartSettings(const std::filesystem::path& file) {
  // One read of the file for all its values: every chart reads them again
  // each time a page starts.
  const platform::IniFileReader ini(file);
  ChartSettings settings;
  for (int column = 0; column < kColumnCount; ++column)
    settings.columns[column] = ini.GetInt("detailcolumn", kColumnKeys[column], 1) != 0;
  // A stored weight replaces just its own default, so the sum can leave 100: keepalive=30 alone
  // makes it 121.
  for (int rule = 0; rule < kRuleCount; ++rule)
    settings.rule_weights[rule] = ini.GetInt("pagestructweight", kRuleKeys[rule], kDefaultWeights[rule]);
  for (int row = 0; row < kMeasureCount; ++row)
    settings.rows[row] =
        ParseRow(ini.GetString("pageperformance", kMeasureKeys[row], kDefaultRows[row], 260));
  return settings;
}

std::filesystem::path ProgramSettingsFile() {
  return platform::CommonAppDataFolder() / "Kestrin" / "Ferrolux3.0" / "config.ini";
}

}  // namespace chart
