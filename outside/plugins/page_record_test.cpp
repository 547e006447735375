/*
 * Checks how PageRecord merges deliveries, orders elements and forgets a page. Each test feeds
 * records made by the Delivery fixture and then inspects the snapshot from View, so a fresh View
 * is needed after each change.
 */
#include "outside/plugins/page_record.h"

#include <gtest/gtest.h>

#include "outside/plugins/chart_fixture.h"

namespace chart {
namespace {

TEST(PageRecordTest, DeliveriesOfOneElementMergeAsTheDataHubFilesThem) {
  PageRecord record;
  chart_test::Delivery delivery;
  record.AddElement(delivery.Make({7, "http://a.test/x", "", "", "", 0, 10, {1, 2, 3, 0, 0, 0, 0}, "", ""}));
  record.AddElement(
      delivery.Make({7, "", "text/css", "200", "10.0.0.1", 50, 10, {1, 2, 3, 0, 1, 9, 4}, "", ""}));
  // Leaves the texts empty but changes the numbers, so the checks below can tell the two merge
  // rules apart.
  record.AddElement(delivery.Make({7, "", "", "", "", 60, 12, {1, 2, 3, 0, 1, 9, 5}, "", ""}));
  const PageView page = record.View();
  ASSERT_EQ(page.elements.size(), 1u);
  const Element& element = page.elements[0];
  EXPECT_EQ(element.url, "http://a.test/x");
  EXPECT_EQ(element.file_type, "text/css");
  EXPECT_EQ(element.response_code, "200");
  EXPECT_EQ(element.download_size, 60) << "numbers follow the last delivery";
  EXPECT_EQ(element.start, 12);
  // The last delivery's phases alone: 1 + 2 + 3 + 0 + 1 + 9 + 5.
  EXPECT_EQ(element.Total(), 21);
}

TEST(PageRecordTest, ElementsKeepTheirFirstArrivalOrderAndAResetForgetsThePage) {
  PageRecord record;
  chart_test::Delivery delivery;
  // The second 5 merges into the first, leaving the order 5, 3, 9.
  for (int id : {5, 3, 5, 9}) record.AddElement(delivery.Make({id, "u", "", "", "", 1, 0, {}, "", ""}));
  // A null address must be stored as an empty string.
  record.SetDocumentComplete(100, nullptr);
  record.AddScore(70);
  PageView page = record.View();
  ASSERT_EQ(page.elements.size(), 3u);
  EXPECT_EQ(page.elements[1].id, 3);
  EXPECT_EQ(page.milestones.url, "");

  ChartSettings settings = DefaultChartSettings();
  settings.rule_weights[kUseCdn] = 42;
  record.Reset(settings);
  page = record.View();
  EXPECT_TRUE(page.elements.empty());
  EXPECT_TRUE(page.scores.empty());
  EXPECT_EQ(page.milestones.document_complete, 0);
  EXPECT_EQ(page.settings.rule_weights[kUseCdn], 42);
  // Reuses an id of the old page: a stale index would reach into the emptied vector instead of
  // adding an element.
  record.AddElement(delivery.Make({5, "v", "", "", "", 1, 0, {}, "", ""}));
  EXPECT_EQ(record.View().elements.size(), 1u) << "ids of the old page are forgotten too";
}

}  // namespace
}  // namespace chart
