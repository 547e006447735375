/*
 * Tests the objects behind a loaded script: the replay cursor, enabled groups, key events,
 * announcements and defaults. The replay and group tests describe steps as small tables, turn them
 * into XML, load them through a manager and only then set the statuses, which the XML does not
 * carry. The other tests build actions, steps and documents directly. RecordingView notes
 * announcements as short texts, with + for inserted, ~ for changed and - for removed, so their
 * order and number are compared as well.
 */
#include <gtest/gtest.h>

#include "script/script_defaults.h"
#include "script/script_manager.h"
#include "script/script_test_support.h"
#include "script/script_vocabulary.h"
#include "testing/test_home.h"

namespace script_manager {
namespace {

using testing::RecordingView;
using testing::WriteTextFile;

// One action of a hand-made step: its group, whether it is enabled, its
// type and the status it is given after loading.
struct ActionLayout {
  int group;
  bool enabled;
  const char* type = "Click";
  // The cases below use 1 for executing and 3 for failed.
  int status = 0;
};
using StepLayout = std::vector<ActionLayout>;

// The type goes into the attribute unescaped, so a layout must not use characters that are markup
// there.
std::string ScriptXml(const std::vector<StepLayout>& steps) {
  std::string xml = "<transaction><steps>";
  for (const StepLayout& step : steps) {
    xml += "<step><actions>";
    for (const ActionLayout& action : step) {
      xml += std::string("<action type=\"") + action.type + "\"><group_id>" + std::to_string(action.group) +
             "</group_id><enabled>" + (action.enabled ? "YES" : "NO") + "</enabled></action>";
    }
    xml += "</actions></step>";
  }
  return xml + "</steps></transaction>";
}

class ScriptModelTest : public ::testing::Test {
 protected:
  // Loads the steps into the manager and gives each action its status.
  void Load(const std::vector<StepLayout>& steps) { Load(manager, steps); }
  void Load(CScriptManager& target, const std::vector<StepLayout>& steps) {
    const std::string path = (home.root() / "model.ksx").string();
    WriteTextFile(path, ScriptXml(steps));
    ASSERT_TRUE(target.LoadScriptFile(path));
    for (size_t s = 0; s < steps.size(); ++s) {
      // With a view attached, each of these calls is announced, even where the status stays 0.
      // Tests that count announcements attach the view later, clear its list or expect these
      // entries.
      for (size_t a = 0; a < steps[s].size(); ++a) Action(target, s, a)->SetActionStatus(steps[s][a].status);
    }
  }
  CAction* Action(size_t step, size_t action) { return Action(manager, step, action); }
  static CAction* Action(CScriptManager& target, size_t step, size_t action) {
    return target.GetScriptDocument()
        ->GetStepAt(static_cast<int>(step))
        ->GetActionAt(static_cast<int>(action));
  }

  testing_support::TestHome home;
  CScriptManager manager;
  RecordingView view;
};

// Plays from the start the way the player does: each outcome, in order,
// is the result of the action handed out ('s' success, 'f' failure, which
// ends the replay, 'x' user stop); the trace lists "step.action=value".
std::string Replay(CScriptManager& manager, std::string_view outcomes) {
  std::string trace;
  // Only the cursor goes back. The statuses stay, so a second Replay on the same manager goes on
  // from what the first one left.
  manager.ResetReplayCursor();
  for (char outcome : outcomes) {
    ScriptStep* step = nullptr;
    CAction* action = nullptr;
    const int value = manager.NextReplayAction(&step, &action);
    // The end takes an outcome of its own: to see it, the string needs one character more than
    // there are actions to play.
    if (value == kReplayEnd) return trace + "end";
    trace += std::to_string(step->GetStepIndex()) + "." + std::to_string(step->IndexOfAction(action)) + "=" +
             std::to_string(value) + " ";
    manager.MarkReplayActionExecuting();
    // Leaves before a result is set, so the action stays in the executing status.
    if (outcome == 'x') return trace + "stop";
    manager.SetReplayActionResult(outcome == 's');
    if (outcome == 'f') return trace + "fail";
  }
  return trace + "...";
}

TEST_F(ScriptModelTest, ReplayCursorOverGroupsDisabledActionsFailuresAndStops) {
  struct Case {
    const char* name;
    std::vector<StepLayout> steps;
    const char* first;
    const char* second;
    const char* trace;
  };
  // A value is the sum of 1 for an action, 2 for the first and 4 for the last enabled one of its
  // step. In the stopped replay, 0.0 succeeds with 1 + 2 = 3, and 0.1 is handed out with 1 + 4 = 5
  // and left executing. The second replay passes over 0.0, hands out 0.1 with 5 again and then
  // finds the end. A disabled action reached by stepping back gives 1.
  const Case cases[] = {
      {"an enabled alternative is played once, its disabled partner never",
       {{{1, true}, {1, false}}, {{2, true}}},
       "sss",
       "s",
       "0.0=7 1.0=7 end | end"},
      {"a disabled action steps back to a disabled predecessor that has not succeeded",
       {{{1, false}, {1, false}}},
       "ss",
       "",
       "0.0=1 end | "},
      {"a disabled action steps back to a predecessor that failed",
       {{{1, false, "Click", 3}, {1, false}}},
       "ss",
       "",
       "0.0=1 end | "},
      {"a disabled action passes a predecessor of another group",
       {{{1, false, "Click", 3}, {2, false}}},
       "s",
       "",
       "end | "},
      {"a failed page load is passed over, another failed action is played again",
       {{{1, true, "PageLoad", 3}, {2, true, "Click", 3}}},
       "ss",
       "",
       "0.1=5 end | "},
      {"page-load is compared exactly", {{{1, true, "pageload", 3}}}, "s", "", "0.0=7 ... | "},
      {"an executing page load is played again", {{{1, true, "PageLoad", 1}}}, "s", "", "0.0=7 ... | "},
      {"first, middle and last of a step",
       {{{1, true}, {2, true}, {3, true}}},
       "ssss",
       "",
       "0.0=3 0.1=1 0.2=5 end | "},
      {"a complete replay leaves nothing for the next one",
       {{{1, true}}, {{1, true}}},
       "sss",
       "s",
       "0.0=7 1.0=7 end | end"},
      {"after a failure the failed action comes first",
       {{{1, true}, {2, true}, {3, true}}},
       "sf",
       "ss",
       "0.0=3 0.1=1 fail | 0.1=1 0.2=5 ..."},
      {"after a stop the executing action comes first",
       {{{1, true}, {2, true}}},
       "sx",
       "ss",
       "0.0=3 0.1=5 stop | 0.1=5 end"},
      {"no steps", {}, "s", "", "end | "},
      {"steps without actions", {{}, {}}, "s", "", "end | "},
      {"disabled actions of different groups are skipped",
       {{{1, false}, {2, false}}, {{3, true}}},
       "ss",
       "",
       "1.0=7 end | "},
  };
  for (const Case& c : cases) {
    CScriptManager fresh;
    Load(fresh, c.steps);
    const std::string first = Replay(fresh, c.first);
    // Replay with no outcomes would return three dots, so an empty string skips the call and the
    // second half of the trace stays empty.
    const std::string second = *c.second ? Replay(fresh, c.second) : "";
    EXPECT_EQ(first + " | " + second, c.trace) << c.name;
  }
}

TEST_F(ScriptModelTest, CursorNeedsOutArgumentsAndADocument) {
  ScriptStep* step = nullptr;
  CAction* action = nullptr;
  EXPECT_FALSE(manager.ResetReplayCursor());
  EXPECT_EQ(manager.NextReplayAction(&step, &action), kReplayEnd);
  manager.MarkReplayActionExecuting();
  manager.SetReplayActionResult(true);
  Load({{{1, true}}});
  // The null check comes before all else, so 0 is returned although an action is waiting.
  EXPECT_EQ(manager.NextReplayAction(&step, nullptr), 0);
  EXPECT_EQ(manager.NextReplayAction(nullptr, &action), 0);
}

TEST_F(ScriptModelTest, AfterLoadingTheViewHearsOnlyTheLoadAndActionChanges) {
  manager.AttachScriptView(&view);
  Load({{{1, true}, {2, true}}});
  // The load and one status for each of the two actions; the steps and actions read from the file
  // are not announced singly. ASSERT, because the next lines index the list.
  ASSERT_EQ(view.calls.size(), 3u);
  EXPECT_EQ(view.calls[0], "loaded");
  EXPECT_EQ(view.calls[1], "action~0.0");  // the statuses Load set
  ScriptStep* step = nullptr;
  CAction* action = nullptr;
  view.calls.clear();
  manager.NextReplayAction(&step, &action);
  manager.MarkReplayActionExecuting();
  manager.SetReplayActionResult(false);
  // Handing out an action announces nothing; the two entries come from the mark and from the
  // result.
  EXPECT_EQ(view.calls, (std::vector<std::string>{"action~0.0", "action~0.0"}));
  EXPECT_EQ(action->GetActionStatus(), kActionFailed);
}

TEST_F(ScriptModelTest, EnablingAGroupMemberDisablesTheOthersAndAnnouncesItselfLast) {
  Load({{{1, false}, {1, true}, {1, false}, {2, true}}});
  manager.AttachScriptView(&view);
  Action(0, 2)->SetActionEnabled(true);
  // The others come first, in order, and 0.0 is announced although it was disabled before. 0.3 is
  // of another group and stays silent.
  EXPECT_EQ(view.calls, (std::vector<std::string>{"action~0.0", "action~0.1", "action~0.2"}));
  EXPECT_FALSE(Action(0, 0)->IsActionEnabled());
  EXPECT_FALSE(Action(0, 1)->IsActionEnabled());
  EXPECT_TRUE(Action(0, 2)->IsActionEnabled());
  EXPECT_TRUE(Action(0, 3)->IsActionEnabled());

  view.calls.clear();
  // Disabling enables no other member in its place, so the group is left with none enabled.
  Action(0, 2)->SetActionEnabled(false);
  EXPECT_EQ(view.calls, std::vector<std::string>{"action~0.2"});
  EXPECT_FALSE(Action(0, 0)->IsActionEnabled() || Action(0, 1)->IsActionEnabled());
}

TEST_F(ScriptModelTest, GroupActionsGiveTheEnabledOfTheFirstTwoMembers) {
  Load({{{1, true}, {1, false}, {2, false}, {2, true}, {3, true}}});
  ScriptStep* step = manager.GetScriptDocument()->GetStepAt(0);
  CAction* first = nullptr;
  CAction* second = nullptr;
  EXPECT_EQ(step->GetGroupActions(1, &first, &second), Action(0, 0));
  EXPECT_EQ(first, Action(0, 0));
  EXPECT_EQ(second, Action(0, 1));
  EXPECT_EQ(step->GetGroupActions(2, &first, &second), Action(0, 3));
  // Group 3 has a single member. The pointers are cleared so that the null expected in second
  // cannot be confused with what the calls before left there.
  first = second = nullptr;
  EXPECT_EQ(step->GetGroupActions(3, &first, &second), Action(0, 4));
  EXPECT_EQ(second, nullptr);
  EXPECT_EQ(step->GetGroupActions(9, &first, &second), nullptr);
  EXPECT_EQ(step->GetLastGroupId(), 3);
}

TEST(ScriptActionTest, KeyEventsSplitIntoOneCopyPerKey) {
  CAction keys;
  keys.SetActionType("KeyEvent");
  for (int code : {65, 66, 67}) keys.AddActionKeyCode(code);
  auto locator = std::make_unique<ActionLocator>();
  locator->SetLocatorWindow(1);
  locator->SetLocatorFrame("T(FRAME[0])");
  locator->AddLocatorPair("ID", "I(q)");
  keys.SetActionLocator(std::move(locator));
  keys.SetActionValue("ignored");

  // One element is there beforehand to show that the split replaces the contents of the list and
  // does not append to them.
  std::vector<std::shared_ptr<CAction>> copies{std::make_shared<CAction>()};
  ASSERT_TRUE(keys.SplitKeyEventAction(&copies));
  ASSERT_EQ(copies.size(), 3u);
  // All copies but the last wait only 500; the last has 3000, the wait of the source action, which
  // was not changed from its default.
  const int waits[] = {500, 500, 3000};
  for (size_t i = 0; i < copies.size(); ++i) {
    EXPECT_EQ(copies[i]->GetActionType(), "KeyEvent");
    EXPECT_EQ(copies[i]->GetActionKeyCodes(), std::vector<int>{65 + static_cast<int>(i)});
    EXPECT_EQ(copies[i]->GetActionWaitTime(), waits[i]);
    EXPECT_EQ(copies[i]->GetActionValue(), "");
    ASSERT_NE(copies[i]->GetActionLocator(), nullptr);
    EXPECT_EQ(copies[i]->GetActionLocator()->window(), 1);
    EXPECT_EQ(copies[i]->GetActionLocator()->GetLocatorPair(0), (LocatorPair{"ID", "I(q)"}));
  }
  // A copy has a locator of its own; a shared one would let a change in one action show up in
  // another.
  EXPECT_NE(copies[0]->GetActionLocator(), keys.GetActionLocator());

  CAction no_keys;
  no_keys.SetActionType("KeyEvent");
  // A key event without keys is still split, into nothing; another type is refused and its list
  // left as it was.
  EXPECT_TRUE(no_keys.SplitKeyEventAction(&copies));
  EXPECT_TRUE(copies.empty());

  CAction click;
  click.SetActionType("Click");
  copies.push_back(std::make_shared<CAction>());
  EXPECT_FALSE(click.SplitKeyEventAction(&copies));
  EXPECT_EQ(copies.size(), 1u);
}

TEST(ScriptActionTest, NewActionsAndTheirSettersKeepTheirRules) {
  CAction action;
  EXPECT_EQ(action.GetActionWaitTime(), 3000);
  EXPECT_EQ(action.GetActionTimeout(), 60000);
  EXPECT_TRUE(action.IsActionEnabled());
  EXPECT_EQ(action.GetActionStatus(), kActionNotPlayed);
  EXPECT_FALSE(action.IsFirstEnabledInStep());

  // The values just outside the range 0 to 3 are ignored, not clamped.
  for (int bad : {-1, 4}) action.SetActionStatus(bad);
  EXPECT_EQ(action.GetActionStatus(), kActionNotPlayed);
  // Empty post data is ignored, so data once set cannot be cleared this way.
  action.SetActionPostData("");
  action.SetActionPostData("a=1");
  action.SetActionPostData("");
  EXPECT_EQ(action.GetActionPostData(), "a=1");
  EXPECT_FALSE(action.GetActionPagePoint(nullptr, nullptr));
  EXPECT_EQ(action.GetActionKeyCode(0), 0);

  struct Case {
    const char* value;
    const char* typed;
  };
  // $STRING is unwrapped only with something between the brackets. The form with empty brackets
  // and $RANDOM come back unchanged, and GetActionValue returns the text as it was set.
  const Case values[] = {{"$STRING(hello)", "hello"},
                         {"abc", "abc"},
                         {"$RANDOM(1,9) x", "$RANDOM(1,9) x"},
                         {"$STRING()", "$STRING()"}};
  for (const Case& c : values) {
    action.SetActionValue(c.value);
    EXPECT_EQ(action.GetExpandedActionValue(), c.typed) << c.value;
    EXPECT_EQ(action.GetActionValue(), c.value);
  }
}

TEST(ScriptDocumentTest, ChangesAnnounceAlongTheOwners) {
  ScriptDocument document;
  RecordingView view;
  document.SetDocumentObserver(&view);
  // Insertion at the end announces only the new step. At index 1 of two steps, the old second step
  // moves to 2 and is announced there as changed. An index past the end or below 0 is refused
  // without an announcement.
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(document.InsertStep(i, std::make_unique<ScriptStep>()));
  EXPECT_TRUE(document.InsertStep(1, std::make_unique<ScriptStep>()));
  EXPECT_FALSE(document.InsertStep(5, std::make_unique<ScriptStep>()));
  EXPECT_FALSE(document.InsertStep(-1, std::make_unique<ScriptStep>()));
  EXPECT_EQ(view.calls, (std::vector<std::string>{"step+0", "step+1", "step+1", "step~2"}));

  view.calls.clear();
  ScriptStep* step = document.GetStepAt(2);
  step->GetStepConfig()->SetScreenshot("All");
  step->SetStepName("login");
  ASSERT_TRUE(step->InsertAction(0, std::make_unique<CAction>()));
  EXPECT_FALSE(step->InsertAction(2, std::make_unique<CAction>()));
  step->GetActionAt(0)->SetActionLocator(std::make_unique<ActionLocator>());
  step->GetActionAt(0)->GetActionLocator()->AddLocatorPair("ID", "I(x)");
  document.GetScriptOptions()->SetBlockPopup(false);
  document.SetScriptTimeout(5);
  // A change deep down is announced by the step or action that holds it: the config and the name
  // as step 2, the locator and its pair as action 2.0. Options and timeout belong to the whole
  // script and carry no index.
  EXPECT_EQ(view.calls, (std::vector<std::string>{"step~2", "step~2", "action+2.0", "action~2.0",
                                                  "action~2.0", "changed", "changed"}));

  view.calls.clear();
  auto cruise = std::make_unique<CruiseList>();
  // Added before the document has the list, so it gets no entry of its own; only the setting of
  // the list is announced.
  cruise->InsertCruiseAction(0, std::make_unique<CAction>());
  document.SetCruiseList(std::move(cruise));
  document.GetCruiseList()->GetCruiseActionAt(0)->SetActionStatus(kActionSucceeded);
  document.GetCruiseList()->InsertCruiseAction(1, std::make_unique<CAction>());
  document.SetCruiseList(nullptr);
  // Steps go from the last to the first, so an announced index still fits the steps that remain
  // before it.
  document.RemoveAllSteps();
  EXPECT_EQ(view.calls, (std::vector<std::string>{"cruise set", "cruise~0", "cruise+1", "cruise dropped",
                                                  "step-2", "step-1", "step-0"}));
  EXPECT_EQ(document.GetStepAt(0), nullptr);
}

TEST(ScriptDefaultsTest, NewRecordsAreIndependentCopiesOfTheDefaults) {
  auto one = std::make_unique<ScriptStep>();
  auto two = std::make_unique<ScriptStep>();
  one->GetStepConfig()->SetReturnHeader("All");
  one->GetStepConfig()->AddKeyword("x");
  const StepConfig& config = *two->GetStepConfig();
  EXPECT_EQ(config.GetReturnData(), "All");
  EXPECT_EQ(config.GetReturnHeader(), "None");
  EXPECT_EQ(config.GetScreenshot(), "None");
  EXPECT_FALSE(config.GetAutoScroll());
  EXPECT_TRUE(config.GetAllowRedirection());
  EXPECT_EQ(config.GetSlowThreshold(), 30000);
  EXPECT_EQ(config.GetReturnSlowCount(), 10);
  EXPECT_EQ(config.GetReturnErrorCount(), 10);
  EXPECT_EQ(config.GetFirstScreenHeight(), 600);
  EXPECT_TRUE(config.GetKeywords().empty());
  EXPECT_EQ(GetScriptDefaults().step_config.GetReturnHeader(), "None");
  EXPECT_EQ(two->GetStepTimeout(), 40000);

  ScriptDocument document;
  EXPECT_EQ(testing::DumpScriptDocument(document),
            "version=3.0 browser=[Trident] browser_times=1 timeout=400000\n"
            "options popup=1 cache=1 compression=0 script=1 java=0 dl_activex=0 run_activex=1 uihandler=1 "
            "speed=0 modify=[None]\n");
  // Goes into the options of this document only; both the next copy and the defaults themselves
  // must stay without hosts.
  document.GetScriptOptions()->AddCustomHost("a", "b");
  EXPECT_TRUE(MakeDefaultBrowserOptions()->GetCustomHosts().empty());
  EXPECT_EQ(MakeDefaultBrowserOptions()->GetOwnerDocument(), nullptr);
  EXPECT_TRUE(GetScriptDefaults().browser_options.GetCustomHosts().empty());
}

}  // namespace
}  // namespace script_manager
