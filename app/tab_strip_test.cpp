/*
 * Checks that titles and pages stay paired while tabs are added, selected, closed and removed.
 * TabStrip covers the general strip with closable titles, and ChartStrip the chart strip with its
 * icons, double clicks and height limit; a few separate tests build single controls in windows of
 * their own. Most checks look at the page side and the title side separately, because the two are
 * different containers that could drift apart. Requests to the main window are read from the calls
 * that FakeMainWindow records.
 */
#include <gtest/gtest.h>

#include "app/control_test_support.h"
#include "app/fake_main_window.h"
#include "app/tab_control_ui.h"
#include "app/tab_title_item_ui.h"
#include "app/wnd_control.h"

namespace app {
namespace {

using app_testing::ControlWindow;
using app_testing::FakeMainWindow;

class TabStrip : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { app_testing::UseProgramSkin(); }

  TabStrip()
      : w(R"(<TabControl name="strip"><HorizontalLayout name="titles" height="28"/>
          <CustomTabLayout name="pages"/></TabControl>)") {}

  TabControlUI* strip() { return w.Find<TabControlUI>("strip"); }
  // Tabs "A", "B", ... with closable titles and pages named like them.
  void AddTabs(const char* names) {
    // Binding again on a later call is harmless: the same two parts are found by the same names.
    strip()->BindTabParts({.titles = "titles", .pages = "pages"});
    for (const char* name = names; *name != '\0'; ++name) {
      auto* title = new TabTitleItemWithCloseUI(&w.manager);
      // The option name given here is the one the strip searches for when it removes a tab, and
      // the owner name ties the title to this strip.
      title->ApplyAttributeList(R"(xmlfile="ClosableTabTitleItem.xml" owner="strip" optionname="titleBtn")");
      title->SetText(std::string(1, *name));
      auto* page = new DuiLib::CControlUI();
      page->SetName(std::string("page") + *name);
      // A failed assertion leaves only this helper, not the test that called it.
      ASSERT_TRUE(strip()->AddTab(title, page));
    }
    w.manager.UpdateLayout();
  }
  TabTitleItemUI* Title(int index) { return dynamic_cast<TabTitleItemUI*>(strip()->GetTitles()->GetItemAt(index)); }
  // Gives "none" when no page is selected, as the index -1 has no item.
  std::string ShownPage() {
    DuiLib::CTabLayoutUI* pages = strip()->GetPageLayout();
    DuiLib::CControlUI* page = pages->GetItemAt(pages->GetCurSel());
    return page != nullptr ? page->GetName() : "none";
  }
  // Stops at the first selected title, so it does not show whether a second one is selected as
  // well.
  std::string SelectedTitle() {
    for (int i = 0; i < strip()->GetTitles()->GetCount(); ++i) {
      if (Title(i)->GetTitleOption()->IsSelected()) return Title(i)->GetTitleOption()->GetText();
    }
    return "none";
  }
  // Looks for the close button inside the one title, since each title has a button of that name.
  // The layout pass moves the remaining titles to their new places before the next click.
  void Close(int index) {
    w.Click(w.manager.FindSubControlByName(Title(index), "closeBtn"));
    w.manager.UpdateLayout();
  }

  // Declared before the control window, so that it is destroyed after the controls that may call
  // it.
  FakeMainWindow main_window;
  ControlWindow w;
};

TEST_F(TabStrip, ATitleShowsItsTextAndSelectingItShowsItsPage) {
  AddTabs("ABC");
  EXPECT_EQ(strip()->GetCount(), 3);
  EXPECT_EQ(Title(1)->GetTitleOption()->GetText(), "B");
  // Only the title is clicked; the page has to follow through the title's link to its strip.
  w.Click(Title(2)->GetTitleOption());
  EXPECT_EQ(ShownPage(), "pageC");
  w.Click(Title(0)->GetTitleOption());
  EXPECT_EQ(ShownPage(), "pageA");
}

TEST_F(TabStrip, RemovingTheShownTabShowsItsNeighbourFirst) {
  const struct {
    int shown;
    int removed;
    const char* page_after;
    const char* title_after;
  } cases[] = {
      {2, 2, "pageB", "B"},  // the shown last one: the one before it
      {0, 0, "pageB", "B"},  // the shown first one: the next one
      {1, 1, "pageC", "C"},
      {0, 2, "pageA", "A"},  // another tab: the shown one stays
  };
  for (const auto& c : cases) {
    // All cases share one window, so each starts by emptying the strip. In the first round the
    // parts are not bound yet and the call does nothing.
    strip()->RemoveAll();
    AddTabs("ABC");
    w.Click(Title(c.shown)->GetTitleOption());
    // For shown 1, removed 1, tab C at index 2 is shown first; after the removal it stands at
    // index 1, still shown.
    ASSERT_TRUE(strip()->RemoveAt(c.removed));
    w.manager.UpdateLayout();
    EXPECT_EQ(strip()->GetCount(), 2);
    EXPECT_EQ(ShownPage(), c.page_after) << "shown " << c.shown << ", removed " << c.removed;
    EXPECT_EQ(SelectedTitle(), c.title_after) << "shown " << c.shown << ", removed " << c.removed;
  }
}

TEST_F(TabStrip, ClosingTheLastTabEmptiesTheStripAndTellsTheViewPaneOnce) {
  AddTabs("AB");
  w.Click(Title(1)->GetTitleOption());
  Close(1);
  EXPECT_EQ(strip()->GetCount(), 1);
  EXPECT_EQ(ShownPage(), "pageA");
  // Closing a tab while another remains asks nothing of the main window; only the close that
  // empties the strip does.
  EXPECT_TRUE(main_window.calls.empty());
  Close(0);
  EXPECT_EQ(strip()->GetCount(), 0);
  EXPECT_EQ(strip()->GetTitles()->GetCount(), 0);
  EXPECT_EQ(strip()->GetPageLayout()->GetCurSel(), -1);
  EXPECT_EQ(main_window.calls, std::vector<std::string>{"pane 1"});
}

TEST_F(TabStrip, AnIndexWithoutATabRemovesNothing) {
  AddTabs("AB");
  // With two tabs, 2 is the first index past the end and -1 the first before the start.
  EXPECT_FALSE(strip()->RemoveAt(2));
  EXPECT_FALSE(strip()->RemoveAt(-1));
  EXPECT_EQ(strip()->GetCount(), 2);
  // The strip's own count comes from the pages, so the titles are counted separately.
  EXPECT_EQ(strip()->GetTitles()->GetCount(), 2);
}

TEST_F(TabStrip, AStripWithoutItsPartsCountsNothingAndRemovesNothing) {
  EXPECT_EQ(strip()->GetCount(), 0);  // not bound yet
  // The titles are found and the pages are not: one missing part is enough to make the strip count
  // 0.
  strip()->BindTabParts({.titles = "titles", .pages = "no such pages"});
  EXPECT_EQ(strip()->GetCount(), 0);
  EXPECT_FALSE(strip()->RemoveAt(0));
  // The strip takes both controls even when it refuses them, so nothing is left for the test to
  // delete.
  EXPECT_FALSE(strip()->AddTab(new DuiLib::CControlUI(), new DuiLib::CControlUI()));
  // The title must not end up in the part that was found, or titles and pages would no longer
  // match.
  EXPECT_EQ(w.Find<DuiLib::CContainerUI>("titles")->GetCount(), 0);
}

TEST(CustomTabLayout, TheShownPageIsReplacedByTheOneTakingItsPlace) {
  const struct {
    int selected;
    int removed;
    int selected_after;
  } cases[] = {{1, 1, 1}, {2, 2, 1}, {2, 0, 1}, {0, 2, 0}};
  // Starting from pages a, b, c: with b shown, removing b keeps index 1, now c; with c shown,
  // removing c falls back to 1, which is b. With c shown, removing a leaves c shown at index 1.
  for (const auto& c : cases) {
    ControlWindow w(R"(<CustomTabLayout name="pages"><Control name="a"/><Control name="b"/><Control name="c"/>
        </CustomTabLayout>)");
    auto* pages = w.Find<CustomTabLayoutUI>("pages");
    pages->SelectItem(c.selected);
    ASSERT_TRUE(pages->RemoveAt(c.removed));
    EXPECT_EQ(pages->GetCurSel(), c.selected_after) << c.selected << " " << c.removed;
    EXPECT_TRUE(pages->GetItemAt(c.selected_after)->IsVisible());
  }
  // Removing the only page leaves no selection.
  ControlWindow w(R"(<CustomTabLayout name="pages"><Control/></CustomTabLayout>)");
  w.Find<CustomTabLayoutUI>("pages")->RemoveAt(0);
  EXPECT_EQ(w.Find<CustomTabLayoutUI>("pages")->GetCurSel(), -1);
}

class ChartStrip : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { app_testing::UseProgramSkin(); }
  // The Default element sets a style for chart options, which a test below finds again on a title.
  // The area fills the window's height of 400, from which the pane's limit is worked out.
  ChartStrip()
      : w(R"(<Window><Default name="ChartOption" value="tooltip=&quot;styled&quot;"/>
          <VerticalLayout name="area"><ChartVerticalLayout name="ChartPane" height="300">
          <TabChart name="UserChart"><HorizontalLayout name="ChartTitle" height="28"/>
          <CustomTabLayout name="ChartSet"/></TabChart></ChartVerticalLayout></VerticalLayout></Window>)",
          1000, 400) {
    // Bound here so that tests can add charts at once.
    strip()->BindTabParts({.titles = "ChartTitle", .pages = "ChartSet"});
  }
  TabChartUI* strip() { return w.Find<TabChartUI>("UserChart"); }
  ChartTitleItemUI* Title(int index) {
    return dynamic_cast<ChartTitleItemUI*>(strip()->GetTitles()->GetItemAt(index));
  }
  FakeMainWindow main_window;
  ControlWindow w;
};

TEST_F(ChartStrip, AChartTabHasItsTitleIconAndAHiddenPage) {
  ASSERT_TRUE(AddChartTab(strip(), "瀑布图", "file='default_icon.png'", nullptr));
  // An empty icon text is accepted, and the overlong title is there to push against the maximum
  // width.
  ASSERT_TRUE(AddChartTab(strip(), "a chart with a title far too long for its tab", "", nullptr));
  w.manager.UpdateLayout();
  ChartTitleItemUI* item = Title(0);
  ASSERT_NE(item->GetTitleOption(), nullptr);
  EXPECT_EQ(item->GetTitleOption()->GetText(), "瀑布图");
  EXPECT_EQ(item->GetChartIcon()->GetBkImage(), "file='default_icon.png'");
  auto* page = dynamic_cast<WndControl*>(strip()->GetPageLayout()->GetItemAt(0));
  ASSERT_NE(page, nullptr);
  // Adding a chart does not show its page by itself.
  EXPECT_FALSE(page->IsVisible());
  // The window's chart option style reaches the title.
  EXPECT_EQ(item->GetTitleOption()->GetToolTip(), "styled");
  // The short title tries the lower width limit and the long one the upper.
  for (int i = 0; i < 2; ++i) {
    EXPECT_GE(Title(i)->GetWidth(), ChartTitleItemUI::kMinWidth);
    EXPECT_LE(Title(i)->GetWidth(), ChartTitleItemUI::kMaxWidth);
  }
}

TEST_F(ChartStrip, ClickingAChartsIconSelectsItsTab) {
  AddChartTab(strip(), "one", "", nullptr);
  AddChartTab(strip(), "two", "", nullptr);
  w.manager.UpdateLayout();
  // The icon is a separate control from the option, so its click has to be passed on for the tab
  // to be selected.
  w.Click(Title(1)->GetChartIcon());
  EXPECT_TRUE(Title(1)->GetTitleOption()->IsSelected());
  EXPECT_EQ(strip()->GetPageLayout()->GetCurSel(), 1);
  w.Click(Title(0)->GetTitleOption());
  EXPECT_EQ(strip()->GetPageLayout()->GetCurSel(), 0);
}

TEST_F(ChartStrip, DoubleClickingTheTitlesTogglesTheChartArea) {
  AddChartTab(strip(), "one", "", nullptr);
  w.manager.UpdateLayout();
  w.DoubleClick(Title(0)->GetTitleOption());
  // The icon counts as part of the titles, so it toggles the area just as the option does.
  w.DoubleClick(Title(0)->GetChartIcon());
  EXPECT_EQ(main_window.calls, (std::vector<std::string>{"toggle chart", "toggle chart"}));
  // A disabled strip ignores the double click, so the number of calls stays at two.
  strip()->SetEnabled(false);
  w.DoubleClick(Title(0)->GetTitleOption());
  EXPECT_EQ(main_window.calls.size(), 2u);
}

TEST_F(ChartStrip, TheChartPaneNeverGrowsPastItsParentLessFour) {
  w.Find("ChartPane")->SetFixedHeight(1000);
  // The pane works out its limit while it is being placed, so the first pass sets it and the
  // second lays out with it: 400 - 4 = 396, although 1000 was asked for.
  w.manager.UpdateLayout();
  w.manager.UpdateLayout();
  EXPECT_EQ(w.Find("ChartPane")->GetMaxHeight(), 396);
  EXPECT_LE(w.Find("ChartPane")->GetHeight(), 396);
}

TEST(ChartPane, UnderAParentOfLessThanFourPixelsItsLimitIsZeroNotNegative) {
  // The window is only 3 high, so the parent less 4 would be -1; the limit stops at 0 and the
  // pane's fixed height of 300 gives way to it.
  ControlWindow w(R"(<VerticalLayout name="area"><ChartVerticalLayout name="ChartPane" height="300"/></VerticalLayout>)",
                  400, 3);
  w.manager.UpdateLayout();
  w.manager.UpdateLayout();
  EXPECT_EQ(w.Find("ChartPane")->GetMaxHeight(), 0);
  EXPECT_EQ(w.Find("ChartPane")->GetHeight(), 0);
}

TEST(ChartTitleOption, ShowsItsSelectedImageWhileSelected) {
  ControlWindow w(R"(<ChartTitleOption name="o" bkimage="normal.png" selectedbkimage="selected.png"/>)");
  auto* option = w.Find<ChartTitleOptionUI>("o");
  option->Selected(true);
  EXPECT_EQ(option->GetBkImage(), "selected.png");
  option->Selected(false);
  EXPECT_EQ(option->GetBkImage(), "normal.png");
  // The second round shows that neither image was lost in the swap: the normal one came back, and
  // the selected one can be used again.
  option->Selected(true);
  EXPECT_EQ(option->GetBkImage(), "selected.png");
}

}  // namespace
}  // namespace app
