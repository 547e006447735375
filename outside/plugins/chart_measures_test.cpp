/*
 * Checks the chart measures on the fixture's site page and on small hand-made inputs. The
 * waterfall tests turn a page view into bars and compare these with the elements they came from;
 * the idle-gap tests feed bars to the gap search. The split and timing tests group elements by
 * host or content type and compare names, sums and order with fixed figures. Those figures belong
 * to the fixture page, so a change to its elements must be carried over to the expected values
 * here.
 */
#include "outside/plugins/chart_measures.h"

#include <gtest/gtest.h>

#include <numeric>

#include "outside/plugins/chart_fixture.h"

namespace chart {
namespace {

using chart_test::SiteView;

TEST(WaterfallTest, OneBarPerElementWhosePhasesAddUpToItsTotal) {
  const PageView page = SiteView(DefaultChartSettings());
  const Waterfall waterfall = BuildWaterfall(page);
  ASSERT_EQ(waterfall.bars.size(), page.elements.size());
  // One flag per element. With as many bars as elements, every flag set at the end means that no
  // element was drawn twice.
  std::vector<bool> seen(page.elements.size());
  int previous_start = 0;
  for (const WaterfallBar& bar : waterfall.bars) {
    const Element& element = page.elements[bar.element];
    seen[bar.element] = true;
    EXPECT_EQ(bar.start, element.start);
    EXPECT_EQ(std::accumulate(bar.phases.begin(), bar.phases.end(), 0), bar.total);
    EXPECT_EQ(bar.total, element.Total()) << element.url;
    // The sum would also hold if time had moved from one phase to another, so this phase is
    // compared on its own.
    EXPECT_EQ(bar.phases[kSsl], element.phases[kSsl]);
    EXPECT_GE(bar.start, previous_start) << "bars run in start order";
    previous_start = bar.start;
  }
  EXPECT_EQ(std::count(seen.begin(), seen.end(), true), static_cast<long>(seen.size()));
  // The last request (frame.html, 1580 + 150) ends after document complete.
  EXPECT_EQ(waterfall.axis_end, 1730);
}

TEST(WaterfallTest, UntimedPhasesCountAsNothingAndMilestonesStretchTheAxis) {
  PageRecord record;
  chart_test::Delivery delivery;
  // The four phases given as -1 must not pull the total down: 2 + 30 + 8 is 40, where adding them
  // raw would give 36. The bar ends far before 900, so document complete sets the axis end.
  record.AddElement(delivery.Make(
      {1, "http://a.test/", "text/html", "200", "", 10, 5, {-1, -1, -1, -1, 2, 30, 8}, "", ""}));
  record.SetDocumentComplete(900, "http://a.test/");
  const Waterfall waterfall = BuildWaterfall(record.View());
  ASSERT_EQ(waterfall.bars.size(), 1u);
  EXPECT_EQ(waterfall.bars[0].phases[kBlock], 0);
  EXPECT_EQ(waterfall.bars[0].total, 40);
  EXPECT_EQ(waterfall.axis_end, 900);
  EXPECT_EQ(BuildWaterfall(PageView{}).axis_end, 1) << "an empty page still has an axis";
}

TEST(IdleGapTest, GapsAreTheStretchesWithNoRequestInFlight) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> bars;  // start, total
    int min_ms;
    std::vector<std::pair<int, int>> gaps;
  };
  const Case cases[] = {
      {"none without bars", {}, 1, {}},
      {"back to back", {{0, 10}, {10, 5}}, 1, {}},
      {"a gap", {{0, 10}, {25, 5}}, 1, {{10, 25}}},
      {"a long bar covers a later short one", {{0, 100}, {10, 5}, {150, 5}}, 1, {{100, 150}}},
      {"unsorted input", {{150, 5}, {0, 100}}, 1, {{100, 150}}},
      {"short gaps are left out", {{0, 10}, {15, 5}, {60, 5}}, 10, {{20, 60}}},
  };
  for (const Case& c : cases) {
    std::vector<WaterfallBar> bars;
    // The phases stay zero, so the gaps can come only from start and total. In the case of the
    // long bar the search must keep the latest end so far, 100, and not the 15 at which the next
    // bar ends.
    for (auto [start, total] : c.bars) bars.push_back({0, start, {}, total});
    std::vector<std::pair<int, int>> gaps;
    for (const IdleGap& gap : FindIdleGaps(bars, c.min_ms)) gaps.emplace_back(gap.from, gap.to);
    EXPECT_EQ(gaps, c.gaps) << c.name;
  }
}

TEST(IdleGapTest, TheSitePageIdlesBeforeItsLateScripts) {
  const Waterfall waterfall = BuildWaterfall(SiteView(DefaultChartSettings()));
  std::vector<std::pair<int, int>> gaps;
  // The bound of 10 lies between the 7 ms stretch and the shortest gap expected, 684 to 700.
  for (const IdleGap& gap : FindIdleGaps(waterfall.bars, 10)) gaps.emplace_back(gap.from, gap.to);
  // banner.jpg ends at 684 before data.json starts at 700; noto.woff2 ends at
  // 1006, stats.js runs 1500..1561, frame.html starts at 1580; the 7 ms
  // between the document and the style sheet is below the bound.
  EXPECT_EQ(gaps, (std::vector<std::pair<int, int>>{{684, 700}, {1006, 1500}, {1561, 1580}}));
}

TEST(SplitTest, BytesAndRequestsPerHostAndPerKindLargestFirst) {
  const PageView page = SiteView(DefaultChartSettings());
  auto rows = [](const std::vector<SplitRow>& split) {
    std::vector<std::tuple<std::string, long long, int>> out;
    for (const SplitRow& row : split) out.emplace_back(row.name, row.bytes, row.requests);
    return out;
  };
  using Rows = std::vector<std::tuple<std::string, long long, int>>;
  // Bytes decide the order, not requests: img.cdn.test leads with 3 requests against 5. Both
  // splits cover the same elements, so each adds up to 327800 bytes in 11 requests.
  EXPECT_EQ(rows(SplitByHost(page.elements)), (Rows{{"img.cdn.test", 188500, 3},
                                                    {"www.example.test", 88300, 5},
                                                    {"fonts.cdn.test", 41000, 1},
                                                    {"ads.example.test", 7000, 1},
                                                    {"api.example.test", 3000, 1}}));
  EXPECT_EQ(rows(SplitByKind(page.elements)), (Rows{{"image/jpeg", 180000, 1},
                                                    {"application/javascript", 56000, 2},
                                                    {"font/woff2", 41000, 1},
                                                    {"text/html", 31000, 2},
                                                    {"image/png", 8500, 2},
                                                    {"text/css", 8000, 1},
                                                    {"application/json", 3000, 1},
                                                    {"image/gif", 300, 1}}));
}

TEST(SplitTest, ElementsWithoutHostOrTypeAreCountedAsUnknown) {
  Element no_url, no_type;
  no_url.download_size = 7;
  no_type.url = "http://x.test/a";
  no_type.download_size = -1;  // not known: adds no bytes
  const auto hosts = SplitByHost({no_url, no_type});
  ASSERT_EQ(hosts.size(), 2u);
  // The 7 bytes of the element without a url put the unknown row ahead of x.test, whose unknown
  // size counts as 0.
  EXPECT_EQ(hosts[0].name, "(未知)");
  EXPECT_EQ(hosts[1].bytes, 0);
  EXPECT_EQ(SplitByKind({no_url, no_type})[0].requests, 2);
}

TEST(SplitTest, HostAndKindTexts) {
  // A host keeps its port but loses scheme, user data, path and query, and is put in lower case;
  // the scheme may be absent.
  EXPECT_EQ(HostOf("http://A.b:81/x?y"), "a.b:81");
  EXPECT_EQ(HostOf("https://user:pw@h.test/"), "h.test");
  EXPECT_EQ(HostOf("h.test?q=1"), "h.test");
  EXPECT_EQ(HostOf(""), "");
  EXPECT_EQ(KindOf(" Text/HTML ; charset=gbk"), "text/html");
  EXPECT_EQ(KindOf(""), "");
}

TEST(ResolveTest, LookupAndConnectTimesPerHostInOrderOfFirstUse) {
  const auto hosts = TimingsByHost(SiteView(DefaultChartSettings()).elements);
  ASSERT_EQ(hosts.size(), 5u);
  EXPECT_EQ(hosts[0].host, "www.example.test");
  EXPECT_EQ(std::tie(hosts[0].lookups, hosts[0].dns_ms, hosts[0].connections, hosts[0].connect_ms),
            std::make_tuple(1, 30, 2, 75));
  // First use decides the order here, so this host comes second although it leads the split by
  // bytes.
  EXPECT_EQ(hosts[1].host, "img.cdn.test");
  // Connecting includes the TLS set-up: 30 + 45 and 28 + 40.
  EXPECT_EQ(std::tie(hosts[1].lookups, hosts[1].dns_ms, hosts[1].connections, hosts[1].connect_ms),
            std::make_tuple(1, 25, 2, 143));
}

}  // namespace
}  // namespace chart
