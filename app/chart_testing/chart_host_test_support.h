#pragma once
// What the chart host's tests share: a plug-in folder made of the test
// plug-ins chosen by name, and the journal cleared for each test.

#include <glib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/chart_testing/chart_test_journal.h"
#include "platform/folders.h"

namespace chart_testing {

inline const std::vector<std::string>& AllPluginNames() {
  static const std::vector<std::string> names = {"Scorecard",  "Itemgraph", "Verdictgraph",
                                                 "Linkcascadegap", "Linkcascade", "Hostsplit",
                                                 "Kindsplit",  "Resolvegraph", "Snapgraph"};
  return names;
}

struct PluginFolderOptions {
  std::vector<std::string> names = AllPluginNames();
  bool hostsplit_without_tab = false;  // that one lacks CreateTabInterface
};

// A fresh folder (under the test's private temporary folder) holding links
// to the chosen test plug-ins.
inline std::filesystem::path MakePluginFolder(const PluginFolderOptions& options = {}) {
  static int serial = 0;
  const std::filesystem::path folder =
      platform::PrivateTempFolder() / ("plugins-" + std::to_string(getpid()) + "-" + std::to_string(++serial));
  std::filesystem::create_directories(folder);
  const std::filesystem::path built(CHART_TEST_PLUGIN_FOLDER);
  for (const std::string& name : options.names) {
    std::filesystem::path source = built / (name + ".so");
    if (name == "Hostsplit" && options.hostsplit_without_tab) {
      source = std::filesystem::path(std::string(CHART_TEST_PLUGIN_FOLDER).append("_without_tab")) / "Hostsplit.so";
    }
    std::filesystem::create_symlink(source, folder / (name + ".so"));
  }
  return folder;
}

// A timeout source on the default main context, calling on_tick with the
// tick's number every 5 ms while the main loop runs.
struct MainLoopTicks {
  int ticks = 0;
  std::function<void(int)> on_tick;
  guint source = 0;

  explicit MainLoopTicks(std::function<void(int)> tick) : on_tick(std::move(tick)) {
    source = g_timeout_add(
        5,
        [](gpointer self) -> gboolean {
          auto* me = static_cast<MainLoopTicks*>(self);
          me->on_tick(++me->ticks);
          return G_SOURCE_CONTINUE;
        },
        this);
  }
  ~MainLoopTicks() { g_source_remove(source); }
};

inline ChartTestJournal& Journal() { return *ChartTestJournalInstance(); }

class ChartHostTest : public ::testing::Test {
 protected:
  ChartHostTest() { Journal().Clear(); }
};

}  // namespace chart_testing
