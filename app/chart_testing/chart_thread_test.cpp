// The chart host's queue and output thread under concurrent posters, and
// its stops while a plug-in is busy. Also run under ThreadSanitizer.

#include <glib.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/chart_manager.h"
#include "app/chart_testing/chart_host_test_support.h"

namespace {

using app::ChartManager;
using chart_testing::AllPluginNames;
using chart_testing::ChartHostTest;
using chart_testing::Journal;
using chart_testing::MainLoopTicks;
using chart_testing::MakePluginFolder;
using Calls = std::vector<std::string>;

// Every tab object needs its tab: these tests build the tabs into no strip
// of a window, so they use a host whose tabs are made through the plug-ins
// directly.
class OutputThread : public ChartHostTest {
 protected:
  OutputThread() {
    manager.LoadChartPlugins(MakePluginFolder());
    for (const auto& record : manager.plugins()) {
      GtkWidget* page = nullptr;
      record->CreateTabInterface(nullptr, 0, &page, &record->tab_object);
    }
  }
  // Starts the output thread and leaves it inside Itemgraph's TabElement
  // for an element of the id, until the journal is released.
  void BlockTheOutputThreadInItemgraph(int id) {
    manager.ResetOutput();
    Journal().SetMode("Itemgraph", "block");
    _HttpHookElementA element{};
    element.id = id;
    manager.OutputElement(&element);
    ASSERT_TRUE(Journal().WaitFor("Itemgraph", "TabElement " + std::to_string(id) + " (null)"));
  }
  ~OutputThread() override {
    manager.StopOutputThread();
    manager.UnloadChartPlugins();
  }

  ChartManager manager{nullptr};
};

TEST_F(OutputThread, ElementsFromFourPostersArriveInOrderInEveryPlugin) {
  constexpr int kPosters = 4;
  constexpr int kPerPoster = 250;
  manager.ResetOutput();
  std::vector<std::thread> posters;
  for (int poster = 0; poster < kPosters; ++poster) {
    posters.emplace_back([this, poster] {
      for (int i = 0; i < kPerPoster; ++i) {
        // The record and its text die right after the post.
        auto url = std::make_unique<std::string>("http://127.0.0.1/" + std::to_string(poster) + "/" +
                                                 std::to_string(i));
        _HttpHookElementA element{};
        element.id = poster * kPerPoster + i;
        element.url = url->data();
        manager.OutputElement(&element);
      }
    });
  }
  for (std::thread& poster : posters) poster.join();
  manager.PostChartEvent(app::ChartEvent::PageEnd());
  for (const std::string& name : AllPluginNames()) ASSERT_TRUE(Journal().WaitFor(name, "TabPageEnd")) << name;

  std::map<std::string, std::vector<int>> next;  // per plug-in, the next index per poster
  std::thread::id output_thread;
  for (const chart_testing::JournalEntry& entry : Journal().Entries()) {
    if (entry.call.rfind("TabElement ", 0) != 0) continue;
    if (output_thread == std::thread::id()) output_thread = entry.thread;
    EXPECT_EQ(entry.thread, output_thread);
    const int id = std::stoi(entry.call.substr(11));
    const int poster = id / kPerPoster;
    std::vector<int>& expected = next[entry.plugin];
    expected.resize(kPosters);
    ASSERT_EQ(id % kPerPoster, expected[poster]) << entry.plugin;
    ++expected[poster];
    EXPECT_EQ(entry.call, "TabElement " + std::to_string(id) + " http://127.0.0.1/" + std::to_string(poster) + "/" +
                              std::to_string(id % kPerPoster));
  }
  ASSERT_EQ(next.size(), AllPluginNames().size());
  for (const auto& [plugin, counts] : next) EXPECT_EQ(counts, std::vector<int>(kPosters, kPerPoster)) << plugin;
}

TEST_F(OutputThread, AResetWaitsForABlockedPluginWhileTheMainLoopRuns) {
  ASSERT_NO_FATAL_FAILURE(BlockTheOutputThreadInItemgraph(7));

  // The plug-in is let go by the window thread's main loop, as a plug-in
  // waiting for a window of that thread would be.
  const std::thread::id window_thread = std::this_thread::get_id();
  bool released_on_window_thread = false;
  MainLoopTicks ticks([&](int tick) {
    if (tick == 3) {
      released_on_window_thread = std::this_thread::get_id() == window_thread;
      Journal().Release();
    }
  });
  manager.ResetOutput();
  // The reset returned once the main loop had let the plug-in go.
  EXPECT_GE(ticks.ticks, 3);
  EXPECT_TRUE(released_on_window_thread);
  EXPECT_EQ(Journal().Calls("Itemgraph").back(), "TabReset");
  // The element in delivery still reached the later plug-ins.
  const Calls later = Journal().Calls("Verdictgraph");
  EXPECT_EQ(Calls(later.end() - 2, later.end()), (Calls{"TabElement 7 (null)", "TabReset"}));
  EXPECT_TRUE(manager.HasOutputThread());
}

TEST_F(OutputThread, AResetEnteredWhileAStopWaitsLeavesTheWorkToTheWaitingOne) {
  ASSERT_NO_FATAL_FAILURE(BlockTheOutputThreadInItemgraph(1));
  _HttpHookElementA element{};

  // While the outer reset waits, a handler resets again (a new data item)
  // and posts the next page's first element.
  MainLoopTicks ticks([&](int tick) {
    if (tick != 2) return;
    Journal().SetMode("Itemgraph", "");
    manager.ResetOutput();
    manager.StopOutputThread();
    element.id = 2;
    manager.OutputElement(&element);
    Journal().Release();
  });
  manager.ResetOutput();
  // What was posted meanwhile goes out as the new thread starts.
  ASSERT_TRUE(Journal().WaitFor("Snapgraph", "TabElement 2 (null)"));
  manager.PostChartEvent(app::ChartEvent::PageEnd());
  ASSERT_TRUE(Journal().WaitFor("Snapgraph", "TabPageEnd"));
  for (const std::string& name : AllPluginNames()) {
    Calls calls = Journal().Calls(name);
    // One reset from the outer call, then the element posted meanwhile.
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(Calls(calls.end() - 3, calls.end()), (Calls{"TabReset", "TabElement 2 (null)", "TabPageEnd"})) << name;
  }
}

TEST_F(OutputThread, PluginsReportingScoresWhileOthersAreUnloadedReachOnlyLoadedOnes) {
  for (const std::string& name : AllPluginNames()) Journal().SetMode(name, "scoreloop");
  for (const auto& record : manager.plugins()) record->TabSetIScore(&manager);
  for (const std::string& name : AllPluginNames()) ASSERT_TRUE(Journal().WaitFor(name, "scoring")) << name;
  manager.UnloadChartPlugins();
  for (const std::string& name : AllPluginNames()) {
    const Calls calls = Journal().Calls(name);
    EXPECT_EQ(Calls(calls.end() - 2, calls.end()), (Calls{"TabRelease", "unload"})) << name;
  }
}

}  // namespace
