/*
 * Checks the element table against the fixture's site page: which columns show, what the cells
 * say, how rows are ordered and filtered, and how addresses and methods are read. Rows are named
 * by their position in page.elements, so the expected numbers depend on the order in which the
 * fixture lists its elements. Settings and pages are built anew in each test that needs them, so
 * changes to them do not carry over.
 */
#include "outside/plugins/item_table.h"

#include <gtest/gtest.h>

#include "outside/plugins/chart_fixture.h"

namespace chart {
namespace {

using chart_test::SiteView;

TEST(ItemTableTest, OnlyTheColumnsSwitchedOnShowInTheirOrder) {
  ChartSettings settings = DefaultChartSettings();
  EXPECT_EQ(VisibleColumns(settings).size(), static_cast<size_t>(kColumnCount));
  settings.columns.fill(false);
  // Switched on out of order on purpose: the result must follow the Column order, not the order of
  // these assignments.
  settings.columns[kColUrl] = settings.columns[kColNo] = settings.columns[kColAsyncLoad] = true;
  EXPECT_EQ(VisibleColumns(settings), (std::vector<Column>{kColNo, kColUrl, kColAsyncLoad}));
}

TEST(ItemTableTest, CellTexts) {
  const PageView page = SiteView(DefaultChartSettings());
  // Positions count from 0, which is why the number cell of row 6 reads "7".
  const int json = 6, late_script = 9;
  struct Case {
    int row;
    Column column;
    std::string text;
  };
  // The sent size is the length of the request header text, so the expected value is computed from
  // that same text.
  const Case cases[] = {
      {json, kColNo, "7"},
      {json, kColStart, "700"},
      {json, kColTime, "205"},
      {json, kColSent, std::to_string(std::string("POST /data.json HTTP/1.1\r\n").size())},
      {json, kColReceived, "3000"},
      {json, kColResult, "200"},
      {json, kColType, "application/json"},
      {json, kColIp, "127.0.0.1"},
      {json, kColLocation, "本机"},
      {json, kColUrl, "http://api.example.test/data.json"},
      {json, kColDns, "18"},
      {json, kColTcp, "22"},
      {json, kColRequestType, "POST"},
      {json, kColAsyncLoad, "否"},
      {late_script, kColAsyncLoad, "是"},  // started after document complete
      {json, kColTimeChart, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(CellText(page, c.row, c.column), c.text) << ColumnKey(c.column);
}

// Covers both directions and both kinds of comparison, by number and by text.
TEST(ItemTableTest, SortingByAColumnKeepsTiesInArrivalOrder) {
  const PageView page = SiteView(DefaultChartSettings());
  // Turns the first count rows into addresses, so that a check can name the elements it expects at
  // the top.
  auto urls = [&](const std::vector<int>& rows, size_t count) {
    std::vector<std::string> out;
    for (size_t i = 0; i < count && i < rows.size(); ++i) out.push_back(page.elements[rows[i]].url);
    return out;
  };
  EXPECT_EQ(SortedRows(page, kColNo, true), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  EXPECT_EQ(urls(SortedRows(page, kColTime, false), 2),
            (std::vector<std::string>{"http://img.cdn.test/banner.jpg", "http://www.example.test/"}));
  // Numbers sort as numbers: 404 after every 200, the 200s in arrival order.
  const std::vector<int> by_result = SortedRows(page, kColResult, true);
  EXPECT_EQ(by_result.back(), 7);
  // Row 0 leads the codes of 200 because the sort is stable; an unstable one could put another 200
  // first.
  EXPECT_EQ(by_result.front(), 0);
  // The type column is not numeric, so its cells are compared as text.
  EXPECT_EQ(urls(SortedRows(page, kColType, true), 2),
            (std::vector<std::string>{"http://www.example.test/static/app.min.js",
                                      "http://www.example.test/stats.js"}));
}

TEST(ItemTableTest, OnlyElementsTheFilterLetsThroughAreListed) {
  // The page is not const here because the filter is part of it and is set below.
  PageView page = SiteView(DefaultChartSettings());
  page.filter.on[kFilterResponseCode] = true;
  page.filter.text[kFilterResponseCode] = "404\r\n200\r\n";
  page.filter.on[kFilterHost] = true;
  page.filter.text[kFilterHost] = "www.";
  // Both pairs must let an element through, and the indexes still refer to the unfiltered list, so
  // they have gaps. Their order is by received bytes, largest first.
  EXPECT_EQ(SortedRows(page, kColReceived, false), (std::vector<int>{2, 0, 1, 9, 7}));
}

TEST(ItemTableTest, LocationsAndMethods) {
  EXPECT_EQ(LocationOf("127.0.0.1"), "本机");
  EXPECT_EQ(LocationOf("10.1.2.3"), "局域网");
  // This address and the next lie on either side of the upper limit of the private 172 range,
  // which ends at 172.31.
  EXPECT_EQ(LocationOf("172.16.0.1"), "局域网");
  EXPECT_EQ(LocationOf("172.32.0.1"), "外网");
  EXPECT_EQ(LocationOf("192.168.0.1"), "局域网");
  EXPECT_EQ(LocationOf("93.184.216.34"), "外网");
  // A valid address in form, yet it names no host, so it shares the answer given to text that is
  // not IPv4.
  EXPECT_EQ(LocationOf("0.0.0.0"), "未知");
  EXPECT_EQ(LocationOf("::1"), "未知");
  EXPECT_EQ(MethodOf("POST /x HTTP/1.1\r\n"), "POST");
  EXPECT_EQ(MethodOf(""), "");
}

}  // namespace
}  // namespace chart
