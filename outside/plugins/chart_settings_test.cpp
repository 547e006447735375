/*
 * Checks the settings reader from both ends: a file that does not exist must give the full set of
 * defaults, and a partly filled file must change just the values it names. The second test writes
 * its own file at the path ProgramSettingsFile returns and then reads it back.
 */
#include "outside/plugins/chart_settings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <numeric>

#include "platform/folders.h"

namespace chart {
namespace {

TEST(ChartSettingsTest, WithoutAFileTheProgramDefaultsApply) {
  const ChartSettings settings = ReadChartSettings(platform::PrivateTempFolder() / "missing.ini");
  // Both sets of weights must total 100, so a changed default needs a matching change elsewhere in
  // its table.
  EXPECT_EQ(std::accumulate(settings.rule_weights.begin(), settings.rule_weights.end(), 0), 100);
  int row_weights = 0;
  for (const ThresholdRow& row : settings.rows) row_weights += row.weight;
  EXPECT_EQ(row_weights, 100);
  EXPECT_EQ(settings.rows[kFirstScreenTime].direction, '<');
  EXPECT_EQ(settings.rows[kFirstScreenTime].bounds, (std::array<uint32_t, 5>{1, 3, 4, 5, 8}));
  EXPECT_EQ(settings.rule_weights[kKeepAlive], 9);
  for (bool shown : settings.columns) EXPECT_TRUE(shown);
}

TEST(ChartSettingsTest, TheProgramSettingsFileIsRead) {
  const auto file = ProgramSettingsFile();
  // An ofstream creates the file but not its folders, so these must exist first.
  std::filesystem::create_directories(file.parent_path());
  // The stream is a temporary that closes at the end of this statement, so the text is on file
  // before the read below.
  std::ofstream(file) << "[detailcolumn]\r\nip=0\r\nayncload=7\r\n"
                         "[pagestructweight]\r\nkeepalive=30\r\nusecdn=0\r\n"
                         "[pageperformance]\r\nfirstscreentime=<2<4<6<8<10<20\r\ndownloadspeed=>10>5\r\n";
  const ChartSettings settings = ReadChartSettings(file);
  EXPECT_FALSE(settings.columns[kColIp]);
  // The file holds 7 here: a column is on for nonzero values, not just for 1.
  EXPECT_TRUE(settings.columns[kColAsyncLoad]);
  EXPECT_TRUE(settings.columns[kColUrl]);
  EXPECT_EQ(settings.rule_weights[kKeepAlive], 30);
  EXPECT_EQ(settings.rule_weights[kUseCdn], 0);
  EXPECT_EQ(settings.rule_weights[kGzipText], 20);
  EXPECT_EQ(settings.rows[kFirstScreenTime].bounds, (std::array<uint32_t, 5>{2, 4, 6, 8, 10}));
  EXPECT_EQ(settings.rows[kFirstScreenTime].weight, 20u);
  // A row with two numbers leaves the rest at 0, as the settings store reads it.
  EXPECT_EQ(settings.rows[kDownloadSpeed].bounds, (std::array<uint32_t, 5>{10, 5, 0, 0, 0}));
  EXPECT_EQ(settings.rows[kDownloadSpeed].weight, 0u);
  EXPECT_EQ(settings.rows[kPaintSpeed].bounds[0], 110u);
}

}  // namespace
}  // namespace chart
