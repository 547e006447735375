/*
 * Keeps the settings in memory and in one ini file. The constructor finds the folder, sets
 * settings_file_path, which the reads and writes depend on, and runs LoadSettings to read each key
 * and write it back. After that data flows one way, from a setter to its field and to that key's
 * line. The rule and threshold tables are indexed by the header's enums, so tables and enums must
 * change together.
 */
#include "capture/settings_store.h"

#include <sys/stat.h>

#include <ctime>

#include "platform/folders.h"
#include "platform/ini_file.h"
#include "platform/text.h"

namespace capture {
namespace {

constexpr const char* kGeneral = "general";
constexpr const char* kPageStructWeight = "pagestructweight";
constexpr const char* kPagePerformance = "pageperformance";
constexpr const char* kDetailColumn = "detailcolumn";
// Room for 259 characters and a terminator, the same bound as kMaxDataPathLength, so a folder
// SetDataPath accepts is read back whole at the next start.
constexpr size_t kTextCapacity = 260;  // buffer size of the text reads

struct RuleWeightKey {
  const char* key;
  int fallback;
};
// Indexed by RuleWeight, so the rows must keep the enum's order. The defaults add up to 100.
constexpr RuleWeightKey kRuleWeightKeys[kRuleWeightCount] = {
    {"keepalive", 9}, {"gziptext", 20}, {"compressimage", 20}, {"cachestatic", 20}, {"combinejscss", 5},
    {"minifyjs", 8},  {"cookies", 5},   {"noetags", 5},        {"usecdn", 8}};

struct ThresholdKey {
  const char* key;
  const char* fallback;
};
// Indexed by Threshold. The fallback serves twice: as the default text and, through its first
// character, as the row's fixed direction, so changing that character also changes which stored
// texts still parse.
constexpr ThresholdKey kThresholdKeys[kThresholdCount] = {
    {"downloadspeed", ">120>80>50>30>0>5"},      {"basedocdownloadspeed", ">180>120>80>50>0>5"},
    {"paintspeed", ">110>70>50>30>0>5"},         {"firstscreentime", "<1<3<4<5<8<8"},
    {"averagednstime", "<80<120<200<350<1000<5"}, {"averageconnecttime", "<50<80<150<300<1000<6"},
    {"averagerespondtime", "<150<300<500<700<1000<7"}, {"rightelementspercent", ">100>98>95>90>0>9"},
    {"pagestruct", ">85>75>60>40>0>50"}};

struct ColumnKey {
  const char* key;
  DetailColumn column;
};
// File order, which differs from declaration order at the last two.
constexpr ColumnKey kColumnKeys[kDetailColumnCount] = {
    {"no", DetailColumn::kNo},           {"start", DetailColumn::kStart},
    {"timechart", DetailColumn::kTimeChart}, {"time", DetailColumn::kTime},
    {"sent", DetailColumn::kSent},       {"received", DetailColumn::kReceived},
    {"result", DetailColumn::kResult},   {"type", DetailColumn::kType},
    {"ip", DetailColumn::kIp},           {"location", DetailColumn::kLocation},
    {"url", DetailColumn::kUrl},         {"dns", DetailColumn::kDns},
    {"tcp", DetailColumn::kTcp},         {"ayncload", DetailColumn::kAyncLoad},
    {"requesttype", DetailColumn::kRequestType}};

// A row's direction is that of its default text: ">" larger is better.
char DirectionOf(size_t row) { return kThresholdKeys[row].fallback[0]; }

// Reads a row as the "%u" pattern with the row's direction does; the
// unmatched values stay 0.
ThresholdRow ParseThresholdRow(std::string_view text, char direction) {
  // With direction '>', ">120>80" gives 120, 80, 0, 0, 0, 0, while "<1<2" gives six zeros.
  ThresholdRow row;
  platform::ScanDirectedUnsigneds(text, direction, row.values);
  return row;
}

// A line break inside a value would end its line in the ini file and turn the rest into keys or
// sections of its own.
bool IsSingleLine(std::string_view text) { return text.find_first_of("\r\n") == std::string_view::npos; }

std::string WithTrailingSlash(std::string text) {
  if (text.empty() || text.back() != '/') text += '/';
  return text;
}

}  // namespace

SettingsStore::SettingsStore() {
  auto folder = platform::CommonAppDataFolder() / "Kestrin" / "Ferrolux3.0";
  if (!std::filesystem::exists(folder)) CreateFolderPath(folder);
  settings_file_path = folder / "config.ini";
  LoadSettings();
}

// On a new file the order of the writes becomes the order of the keys within each section.
// firstheight and startcloud are written after other sections have begun, yet land in [general],
// because each write names its section.
void SettingsStore::LoadSettings() {
  std::string default_data_path = WithTrailingSlash(platform::DocumentsFolder() / "Kestrin/Ferrolux3.0/Data");
  // Only the default folder is made, even when the file names another one.
  if (!std::filesystem::exists(default_data_path)) CreateFolderPath(default_data_path);

  defdatapath =
      platform::GetPrivateProfileString(kGeneral, "defdatapath", default_data_path, kTextCapacity, settings_file_path);
  WriteText(kGeneral, "defdatapath", defdatapath);
  ReadInt(kGeneral, "language", 0);  // read and discarded: the interface has one language
  language = 0;
  WriteDecimal(kGeneral, "language", language);
  // 60 stands in for a missing key only; text that is no number, such as "abc", reads as 0 and is
  // written back as 0.
  timeout = ReadInt(kGeneral, "timeout", 60);
  WriteDecimal(kGeneral, "timeout", timeout);

  struct FlagField {
    const char* key;
    int* field;
  };
  // These fields keep the number as read while the file gets 0 or 1: popupwindow=7 stays 7 in
  // memory for this run and is read as 1 at the next start.
  for (FlagField flag : {FlagField{"popupwindow", &popupwindow}, FlagField{"errorwindow", &errorwindow},
                         FlagField{"jsenabled", &jsenabled}, FlagField{"activex", &activex},
                         FlagField{"disablecache", &disablecache}}) {
    *flag.field = ReadInt(kGeneral, flag.key, 1);
    WriteFlag(kGeneral, flag.key, *flag.field);
  }

  for (size_t i = 0; i < kRuleWeightCount; ++i) {
    rule_weights[i] = ReadInt(kPageStructWeight, kRuleWeightKeys[i].key, kRuleWeightKeys[i].fallback);
    WriteDecimal(kPageStructWeight, kRuleWeightKeys[i].key, rule_weights[i]);
  }

  firstheight = ReadInt(kGeneral, "firstheight", 600);
  WriteDecimal(kGeneral, "firstheight", firstheight);

  for (size_t i = 0; i < kThresholdCount; ++i) LoadThresholdRow(i);

  startcloud = ReadInt(kGeneral, "startcloud", 0);
  WriteFlag(kGeneral, "startcloud", startcloud);

  for (const ColumnKey& column : kColumnKeys) {
    // The table runs in file order and the array in enum order, so the index comes from the row's
    // column, not its position. Unlike the flags above, the field itself is cut to 0 or 1.
    int& field = detail_columns[static_cast<size_t>(column.column)];
    field = ReadInt(kDetailColumn, column.key, 1) != 0 ? 1 : 0;
    WriteFlag(kDetailColumn, column.key, field);
  }
}

// The text is written back as read, not rebuilt from the parsed values, so a row that parses only
// in part keeps its wording in the file.
void SettingsStore::LoadThresholdRow(size_t row) {
  const ThresholdKey& key = kThresholdKeys[row];
  std::string text =
      platform::GetPrivateProfileString(kPagePerformance, key.key, key.fallback, kTextCapacity, settings_file_path);
  thresholds[row] = ParseThresholdRow(text, DirectionOf(row));
  WriteText(kPagePerformance, key.key, text);
}

bool SettingsStore::SetDataPath(std::string_view folder) {
  if (folder.size() > kMaxDataPathLength || !IsSingleLine(folder)) return false;
  defdatapath = folder;
  WriteText(kGeneral, "defdatapath", defdatapath);
  return true;
}

void SettingsStore::SetLoadTimeout(int seconds) {
  timeout = seconds;
  WriteDecimal(kGeneral, "timeout", timeout);
}

void SettingsStore::SetFirstHeight(int pixels) {
  firstheight = pixels;
  WriteDecimal(kGeneral, "firstheight", firstheight);
}

void SettingsStore::SetPopupWindow(int flag) {
  popupwindow = flag;
  WriteFlag(kGeneral, "popupwindow", flag);
}

void SettingsStore::SetJsEnabled(int flag) {
  jsenabled = flag;
  WriteFlag(kGeneral, "jsenabled", flag);
}

void SettingsStore::SetActiveX(int flag) {
  activex = flag;
  WriteFlag(kGeneral, "activex", flag);
}

void SettingsStore::SetDisableCache(int flag) {
  disablecache = flag;
  WriteFlag(kGeneral, "disablecache", flag);
}

void SettingsStore::SetRuleWeight(RuleWeight rule, int weight) {
  size_t index = static_cast<size_t>(rule);
  rule_weights[index] = weight;
  WriteDecimal(kPageStructWeight, kRuleWeightKeys[index].key, weight);
}

// A row of the wrong shape is accepted: its unmatched values become 0 and the file keeps the given
// text.
bool SettingsStore::SetThresholdRow(Threshold row, std::string_view text) {
  if (!IsSingleLine(text)) return false;
  size_t index = static_cast<size_t>(row);
  thresholds[index] = ParseThresholdRow(text, DirectionOf(index));
  WriteText(kPagePerformance, kThresholdKeys[index].key, text);
  return true;
}

int SettingsStore::ReadInt(const char* section, const char* key, int fallback) const {
  return platform::GetPrivateProfileInt(section, key, fallback, settings_file_path);
}

void SettingsStore::WriteText(const char* section, const char* key, std::string_view text) const {
  platform::WritePrivateProfileString(section, key, text, settings_file_path);
}

void SettingsStore::WriteDecimal(const char* section, const char* key, int value) const {
  WriteText(section, key, std::to_string(value));
}

void SettingsStore::WriteFlag(const char* section, const char* key, int value) const {
  WriteText(section, key, value != 0 ? "1" : "0");
}

void SettingsStore::CreateFolderPath(const std::filesystem::path& path) {
  if (path.empty()) return;
  std::filesystem::path level;
  // "/a/b/" is walked as "/", "a", "b" and an empty element, which gives the levels "/a" and
  // "/a/b".
  for (const auto& part : path) {
    if (part.empty()) continue;  // the empty element after a trailing "/"
    level /= part;
    if (level == level.root_path()) continue;  // the root is never created
    // The process's umask narrows 0777. The result is not checked, so below a level that cannot be
    // made the deeper calls fail as well.
    if (!std::filesystem::exists(level)) mkdir(level.c_str(), 0777);
  }
}

std::string SettingsStore::FormatLocalTime(const char* format) {
  std::time_t now = std::time(nullptr);
  std::tm local {};
  if (!localtime_r(&now, &local)) return {};
  char text[128];
  // strftime returns 0 when the text and its terminator exceed the buffer, and leaves the contents
  // unspecified, so the string is built from the length alone.
  size_t length = std::strftime(text, sizeof text, format, &local);
  return std::string(text, length);
}

std::string SettingsStore::MakeTimeStampedName(std::string_view name, const char* format) {
  return FormatLocalTime(format) + "_" + std::string(name);
}

SettingsStore& GetSettingsStore() {
  static SettingsStore store;
  return store;
}

}  // namespace capture
