/*
 * Checks the steering parser and the journal's escaping on literal texts, without setting
 * environment variables or opening a journal file.
 */
#include "outside/plugins/chart_steering.h"

#include <gtest/gtest.h>

namespace chart {
namespace {

TEST(ChartSteeringTest, EachPluginTakesOnlyTheEntriesThatNameIt) {
  const char* text = "Itemgraph=throw,Snapgraph=notab,Hostsplit=block:250,Itemgraph=block,Kind=throw";
  // Two entries name this plug-in, and their modes add up instead of the last one winning.
  const Steering item = ParseSteering(text, "Itemgraph");
  EXPECT_TRUE(item.throws);
  EXPECT_TRUE(item.blocks);
  EXPECT_FALSE(item.no_tab);
  EXPECT_TRUE(ParseSteering(text, "Snapgraph").no_tab);
  EXPECT_EQ(ParseSteering(text, "Hostsplit").block_ms, 250);
  // A timed block sets block_ms alone; the FIFO flag stays off.
  EXPECT_FALSE(ParseSteering(text, "Hostsplit").blocks);
  // "Kind" in the list is a mere prefix of this name and must not steer it.
  const Steering kind = ParseSteering(text, "Kindsplit");
  EXPECT_FALSE(kind.throws || kind.blocks || kind.no_tab || kind.block_ms) << "names match whole";
  EXPECT_FALSE(ParseSteering("", "Itemgraph").throws);
}

TEST(ChartJournalTest, ATextBecomesOneWordWithItsBreaksSpacesAndBackslashesEscaped) {
  EXPECT_EQ(JournalWord("HTTP/1.1 200 OK\r\nA: b\\c\r\n"), "HTTP/1.1\\s200\\sOK\\r\\nA:\\sb\\\\c\\r\\n");
  EXPECT_EQ(JournalWord(nullptr), "");
  EXPECT_EQ(JournalWord(""), "");
}

}  // namespace
}  // namespace chart
