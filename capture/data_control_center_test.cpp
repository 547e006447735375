/*
 * Drives the data hub on a single thread and checks what ends up in its items and what its chart
 * output hears. Elements enter through hook_script::Deliver, which reaches the hub as the
 * installed sink, while milestones call the hub directly. Both pass through the current strategy
 * into the current item's current page, and the recording chart keeps each event as text, so tests
 * compare stored fields with the event list.
 */
#include "capture/data_control_center.h"

#include <gtest/gtest.h>

#include <cstring>

#include "capture/capture_test_support.h"
#include "outside/hook/hook_script.h"

namespace capture {
namespace {

using testing_fakes::Delivery;
using testing_fakes::RecordingChartOutput;

// Each test starts with an open capture period and the browsing strategy but no item, so a test
// must call NewDataItem before anything can be filed.
class DataControlCenterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hook_script::Reset();
    HttpDetoursAttach();
    SetHttpHook(&hub);
    HttpHook_Init();
    hub.SetStrategy(std::make_unique<PlayBrowserDeal>());
    hub.SetChartOutput(&chart);
  }
  void TearDown() override { hook_script::Reset(); }

  DataControlCenter hub;
  RecordingChartOutput chart;
};

TEST_F(DataControlCenterTest, RepeatedDeliveriesMergeIntoOneRecord) {
  hub.NewDataItem();
  Delivery first(7, "http://a/x.js");
  first.record.library_value_44 = 99;
  first.record.wait_time = 5;
  Delivery second(7, "", "200");
  second.record.wait_time = 6;
  Delivery third(7);
  third.record.state = 3;
  third.record.receive_time = 8;
  for (Delivery* delivery : {&first, &second, &third}) EXPECT_EQ(hook_script::Deliver(delivery->record), 0);

  auto page = hub.GetShownPage();
  ASSERT_EQ(page->elements.size(), 1u);
  const _HttpHookElementA& stored = page->elements[0]->record();
  EXPECT_STREQ(stored.url, "http://a/x.js");
  EXPECT_STREQ(stored.response_code, "200");
  EXPECT_EQ(stored.file_type, nullptr);
  EXPECT_EQ(stored.state, 3);
  // The waits were 5, then 6, then 0, because the third delivery sets only state and receive_time.
  // The response code from the second delivery survives the third, so texts and ints merge by
  // different rules.
  EXPECT_EQ(stored.wait_time, 0);  // the ints follow the last delivery
  EXPECT_EQ(stored.receive_time, 8);
  EXPECT_EQ(stored.library_value_44, 0);
  EXPECT_TRUE(page->has_data);

  // An equal text is not copied again.
  const char* kept = stored.url;
  Delivery again(7, "http://a/x.js");
  hook_script::Deliver(again.record, 2);
  // Compares the two pointers, not the characters: the stored address must stay the same for
  // callers that kept it.
  EXPECT_EQ(page->elements[0]->record().url, kept);
  EXPECT_EQ(chart.events.size(), 5u);  // the reset of the new item, then four elements
}

TEST_F(DataControlCenterTest, ElementsOfAnItemNotShownAreStoredButNotCharted) {
  auto first = hub.NewDataItem();
  hub.NewDataItem();
  {
    std::lock_guard guard(hub.lock());
    // Filing goes by the current index, still 1, while charting depends on the shown index, now 0.
    hub.set_shown_index(0);
  }
  // Drops the resets caused by making the two items, so any event left later could only come from
  // the element.
  chart.events.clear();
  Delivery element(1, "u");
  EXPECT_EQ(hook_script::Deliver(element.record), 0);
  EXPECT_TRUE(chart.events.empty());
  std::lock_guard guard(hub.lock());
  EXPECT_EQ(hub.items()[1]->pages[0]->elements.size(), 1u);
  EXPECT_TRUE(first->pages[0]->elements.empty());
}

TEST_F(DataControlCenterTest, DropsWhenNotHookingAndRefusesWithoutPageOrStrategy) {
  Delivery element(1, "u");
  EXPECT_EQ(hook_script::Deliver(element.record), -1);  // no item yet
  hub.NewDataItem();
  HttpHook_Release();
  // With the period closed the sink returns 0 without filing, so 0 alone does not prove that an
  // element was stored; the empty page does.
  EXPECT_EQ(hook_script::Deliver(element.record), 0);
  EXPECT_TRUE(hub.GetShownPage()->elements.empty());
  hub.SetStrategy(nullptr);
  // Calls the hub directly, since a delivery outside a capture period is dropped with 0 before the
  // strategy matters.
  EXPECT_EQ(hub.OutputElement(&element.record), -1);
  EXPECT_EQ(hub.OutputFirstScreen(5), -1);
  EXPECT_EQ(hub.NewDataItem(), nullptr);
}

TEST_F(DataControlCenterTest, MilestoneTimesOfZero) {
  struct Case {
    bool script;
    // The browsing strategy keeps a start render of 0, while the script strategy stores it as 1.
    // First screen and document complete turn 0 into 1 under both.
    int start_render_stored;
  } cases[] = {{false, 0}, {true, 1}};
  for (const Case& c : cases) {
    if (c.script) {
      hub.SetStrategy(std::make_unique<PlayScriptDeal>());
      hub.NewDataItem();
      // A script item starts without pages, and milestones are refused with -1 until one is
      // appended.
      hub.AppendPage(std::make_shared<PageElement2>());
    } else {
      hub.NewDataItem();
    }
    chart.events.clear();
    hub.OutputStartRender(0);
    hub.OutputFirstScreen(0);
    DocumentCompleteInfo info{0, "http://a/"};
    hub.OutputDocumentComplete(&info);
    auto page = hub.GetShownPage();
    EXPECT_EQ(page->start_render, c.start_render_stored) << c.script;
    EXPECT_EQ(page->first_screen, 1);
    EXPECT_EQ(page->document_complete, 1);
    EXPECT_EQ(page->url, "http://a/");
    EXPECT_EQ(page->has_data, !c.script);
    // The charts get what the caller passed.
    const std::vector<std::string> expected = {"start render 0", "first screen 0", "document complete http://a/ 0"};
    EXPECT_EQ(chart.events, expected);
  }
}

TEST_F(DataControlCenterTest, ScriptPagesComeFromAppendPage) {
  hub.SetStrategy(std::make_unique<PlayScriptDeal>());
  auto item = hub.NewDataItem();
  EXPECT_EQ(item->data_type, kScriptData);
  EXPECT_EQ(hub.OutputFirstScreen(3), -1);  // no page yet
  hub.AppendPage(std::make_shared<PageElement2>());
  hub.AppendPage(std::make_shared<PageElement2>());
  EXPECT_EQ(item->current_page, 1);
  EXPECT_EQ(hub.OutputFirstScreen(3), 0);
  EXPECT_EQ(item->pages[1]->first_screen, 3);
  EXPECT_EQ(item->pages[0]->first_screen, 0);
}

TEST_F(DataControlCenterTest, RemovingItemsMovesTheIndexes) {
  auto a = hub.NewDataItem();
  auto b = hub.NewDataItem();
  auto c = hub.NewDataItem();
  {
    std::lock_guard guard(hub.lock());
    hub.set_current_index(0);
  }
  // Removing c at index 2, the shown item, moves the shown index to 1, the new last item; the
  // current index 0 lies before it and stays.
  EXPECT_TRUE(hub.RemoveDataItem(c));
  EXPECT_FALSE(hub.RemoveDataItem(c));
  EXPECT_EQ(hub.current_index(), 0);
  EXPECT_EQ(hub.shown_index(), 1);
  EXPECT_TRUE(hub.RemoveDataItem(a));  // the current one
  // Losing the current item leaves no current one instead of picking a neighbour, whereas the
  // shown index drops from 1 to 0 to keep following b.
  EXPECT_EQ(hub.current_index(), -1);
  EXPECT_EQ(hub.shown_index(), 0);
  EXPECT_TRUE(hub.RemoveDataItem(b));
  EXPECT_EQ(hub.current_index(), -1);
  EXPECT_EQ(hub.shown_index(), -1);
  Delivery element(1, "u");
  EXPECT_EQ(hook_script::Deliver(element.record), -1);
}

TEST_F(DataControlCenterTest, CurrentIndexOutsideTheListMovesToTheLast) {
  hub.NewDataItem();
  hub.NewDataItem();
  std::lock_guard guard(hub.lock());
  hub.set_current_index(5);
  // This first call returns null but repairs the index from 5 to 1, so only the second call yields
  // an item. The hub's lock is re-entrant, which lets these calls run under the guard.
  EXPECT_EQ(hub.GetCurrentDataItem(), nullptr);
  EXPECT_EQ(hub.current_index(), 1);
  EXPECT_EQ(hub.GetCurrentDataItem(), hub.items()[1]);
}

TEST_F(DataControlCenterTest, NewBrowsingItemGetsItsPageAndResetsTheCharts) {
  chart.events.clear();
  auto item = hub.NewDataItem();
  EXPECT_EQ(chart.events, std::vector<std::string>{"reset"});
  EXPECT_EQ(item->data_type, kBrowsingData);
  ASSERT_EQ(item->pages.size(), 1u);
  EXPECT_EQ(item->current_page, 0);
  EXPECT_NE(item->creation_time, 0u);
  EXPECT_EQ(hub.GetShownPage(), item->pages[0]);
}

}  // namespace
}  // namespace capture
