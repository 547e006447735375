// The pane states switch their tab layout and replace themselves only for
// the events they accept.

#include "app/pane_states.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>

#include "app/control_test_support.h"
#include "kit/tab_layout_ui.h"

namespace app {
namespace {

// Stands in for the main window. It only stores what it is handed, one field per side, so a null
// field afterwards means the event caused no replacement. The tests hold the old state in a
// pointer of their own, so it outlives its event.
class RecordingOwner : public IPaneStateOwner {
 public:
  void SetDataPaneState(std::shared_ptr<PaneState> state) override { data = std::move(state); }
  void SetViewPaneState(std::shared_ptr<PaneState> state) override { view = std::move(state); }
  std::shared_ptr<PaneState> data;
  std::shared_ptr<PaneState> view;
};

TEST(PaneStates, EachStateSwitchesOnlyOnTheEventsItAccepts) {
  app_testing::UseProgramSkin();
  app_testing::ControlWindow window("Skin.xml", 1280, 800);
  struct Case {
    const char* start;
    int event;
    const char* next;  // empty: the state stays
    int shown;         // the tab layout's item afterwards
  };
  const Case cases[] = {
      {"DataPaneShow", 0, "ScriptPaneShow", 1},    {"DataPaneShow", 2, "ScriptPaneShow", 1},
      {"DataPaneShow", 1, "", 0},                  {"DataPaneShow", 3, "", 0},
      {"ScriptPaneShow", 1, "DataPaneShow", 0},    {"ScriptPaneShow", 3, "DataPaneShow", 0},
      {"ScriptPaneShow", 4, "DataPaneShow", 0},    {"ScriptPaneShow", 0, "", 1},
      {"HistoryPaneShow", 0, "BrowserPaneShow", 1}, {"HistoryPaneShow", 1, "", 0},
      {"BrowserPaneShow", 1, "HistoryPaneShow", 0}, {"BrowserPaneShow", 0, "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.start) + " " + std::to_string(c.event));
    RecordingOwner owner;
    const std::string start = c.start;
    // The left states report to `data` and switch "DataPane"; the other two report to `view` and
    // switch "ViewTab".
    const bool left = start == "DataPaneShow" || start == "ScriptPaneShow";
    std::shared_ptr<PaneState> state;
    if (start == "DataPaneShow") state = std::make_shared<DataPaneShow>(&owner);
    if (start == "ScriptPaneShow") state = std::make_shared<ScriptPaneShow>(&owner);
    if (start == "HistoryPaneShow") state = std::make_shared<HistoryPaneShow>(&owner);
    if (start == "BrowserPaneShow") state = std::make_shared<BrowserPaneShow>(&owner);
    state->InitPaneState(&window.manager);
    auto* tabs = window.Find<DuiLib::CTabLayoutUI>(left ? "DataPane" : "ViewTab");
    ASSERT_EQ(state->GetTabLayout(), tabs);
    // The layout shows what the state stands for before the event.
    const bool shows_second = start == "ScriptPaneShow" || start == "BrowserPaneShow";
    // Set by hand so that a refused event has a known item to leave alone: {"ScriptPaneShow", 0,
    // "", 1} expects item 1 because it was selected here.
    tabs->SelectItem(shows_second ? 1 : 0);

    state->HandlePaneEvent(c.event);
    const std::shared_ptr<PaneState>& next = left ? owner.data : owner.view;
    if (*c.next == '\0') {
      EXPECT_EQ(next, nullptr);
    } else {
      ASSERT_NE(next, nullptr);
      // typeid on a reference to a polymorphic class gives the object's real type. The text of
      // name() depends on the compiler and may be decorated, so the test searches it for the class
      // name instead of comparing the whole.
      const PaneState& next_state = *next;
      const std::string type = typeid(next_state).name();
      EXPECT_NE(type.find(c.next), std::string::npos) << type;
      EXPECT_EQ(next->GetTabLayout(), tabs);  // the same controls go on
    }
    EXPECT_EQ(tabs->GetCurSel(), c.shown);
  }
}

TEST(PaneStates, TheMainWindowsPartsStartInTheFirstStatesAndFollowTheirReplacements) {
  app_testing::UseProgramSkin();
  app_testing::ControlWindow window("Skin.xml", 1280, 800);
  auto left = MakeDataPaneStatePart(&window.manager);
  auto view = MakeViewPaneStatePart(&window.manager);
  auto* data_pane = window.Find<DuiLib::CTabLayoutUI>("DataPane");
  auto* view_tab = window.Find<DuiLib::CTabLayoutUI>("ViewTab");
  // The steps share two slots, so their order matters. On the left, 1 is refused and item 0 stays,
  // 0 switches to item 1, a second 0 is refused by the script state, and 4 switches back.
  const struct {
    PaneStateSlot* slot;
    int event;
    DuiLib::CTabLayoutUI* tabs;
    int shown;
  } steps[] = {{left.get(), 1, data_pane, 0}, {left.get(), 0, data_pane, 1}, {left.get(), 0, data_pane, 1},
               {left.get(), 4, data_pane, 0}, {view.get(), 1, view_tab, 0},  {view.get(), 0, view_tab, 1},
               {view.get(), 1, view_tab, 0}};
  for (const auto& step : steps) {
    // Nothing here calls InitPaneState: the slot gives its state the controls on the first event,
    // even when the state refuses that event.
    step.slot->HandlePaneEvent(step.event);
    EXPECT_EQ(step.tabs->GetCurSel(), step.shown) << step.event;
  }
  // Each side has made a full round trip, so the type must be the first one again.
  EXPECT_NE(dynamic_cast<DataPaneShow*>(left->GetState().get()), nullptr);
  EXPECT_NE(dynamic_cast<HistoryPaneShow*>(view->GetState().get()), nullptr);
}

}  // namespace
}  // namespace app
