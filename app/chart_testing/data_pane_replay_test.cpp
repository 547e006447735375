// A page selected in the data pane reaches the chart plug-ins through the
// real chart host: reset, its elements, start render, first screen,
// document complete and the page end, in that order.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/chart_host_part.h"
#include "app/chart_testing/chart_host_test_support.h"
#include "app/control_test_support.h"
#include "app/data_list_wnd.h"
#include "app/data_pane_test_support.h"
#include "app/fake_main_window.h"
#include "app/tab_control_ui.h"

namespace {

using chart_testing::Journal;
using Calls = std::vector<std::string>;

// The members are built in declaration order: pane takes hub, charts and host by reference, so it
// comes last and is destroyed first. The constructor body runs after all of them exist and gives
// the pane the window's manager.
class DataPaneReplay : public chart_testing::ChartHostTest {
 protected:
  static void SetUpTestSuite() { app_testing::UseProgramSkin(); }
  DataPaneReplay() {
    window.Find<app::TabChartUI>("UserChart")->BindTabParts({.titles = "ChartTitle", .pages = "ChartSet"});
    pane.Init(&window.manager);
  }
  // This body runs before any member is destroyed, so the charts shut down while the hub and the
  // pane still exist.
  ~DataPaneReplay() override { charts.ShutDown(); }

  // The calls the plug-in received from its last reset on, its pictures left out.
  static Calls CallsFromLastReset(const std::string& plugin) {
    Calls calls;
    for (const std::string& call : Journal().Calls(plugin)) {
      // The list is emptied before the reset itself is added, so the result begins with the latest
      // "TabReset" and holds nothing of an earlier page.
      if (call == "TabReset") calls.clear();
      if (call.rfind("SetLxrData", 0) != 0) calls.push_back(call);
    }
    return calls;
  }

  app_testing::FakeMainWindow main_window;
  app_testing::ControlWindow window{"Skin.xml", 1280, 800};
  capture::DataControlCenter hub;
  app::ChartHostPart charts{&hub};
  app_testing::RecordingPaneHost host;
  app::DataListWnd pane{hub, charts, host};
};

TEST_F(DataPaneReplay, ASelectedPageReachesThePlugInsAsResetElementsMilestonesAndPageEnd) {
  charts.manager().LoadChartPlugins(chart_testing::MakePluginFolder({.names = {"Scorecard", "Itemgraph"}}));
  charts.manager().AddChartTabs(window.Find<app::TabChartUI>("UserChart"), nullptr);
  // The middle detail is made with false and gives no call, yet it keeps its place in the
  // numbering: app.js is expected as element 2, not 1.
  hub.AppendDataItem(app_testing::Item(
      capture::kBrowsingData, "http://a.example/",
      {app_testing::Page("http://a.example/", {app_testing::Detail("http://a.example/"),
                                               app_testing::Detail("http://a.example/broken", false),
                                               app_testing::Detail("http://a.example/app.js")})}));
  hub.AppendDataItem(app_testing::Item(capture::kBrowsingData, "http://b.example/",
                                       {app_testing::Page("http://b.example/")}));
  pane.ShowHistoryData();

  // The page comes first and the item second: (0, 0) is the first page of the first item, and (0,
  // 1) below is the first page of the second.
  ASSERT_TRUE(pane.SelectDataItem(0, 0));
  const Calls expected{"TabReset",
                       "TabElement 0 http://a.example/",
                       "TabElement 2 http://a.example/app.js",
                       "TabStartRender 120",
                       "TabFirstScreen 340",
                       "TabDocumentComplete 900 http://a.example/",
                       "TabPageEnd"};
  for (const char* plugin : {"Scorecard", "Itemgraph"}) {
    // The calls reach the plug-in from the charts' output thread, so the journal is compared only
    // after the page end has been recorded.
    ASSERT_TRUE(Journal().WaitFor(plugin, "TabPageEnd", 1)) << plugin;
    EXPECT_EQ(CallsFromLastReset(plugin), expected) << plugin;
  }

  ASSERT_TRUE(pane.SelectDataItem(0, 1));  // the next page replaces the first in the charts
  ASSERT_TRUE(Journal().WaitFor("Scorecard", "TabPageEnd", 2));
  // The second page has no details, so no "TabElement" stands between the reset and the start
  // render.
  EXPECT_EQ(CallsFromLastReset("Scorecard"),
            (Calls{"TabReset", "TabStartRender 120", "TabFirstScreen 340", "TabDocumentComplete 900 http://b.example/",
                   "TabPageEnd"}));
}

}  // namespace
