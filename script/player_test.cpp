/*
 * Runs a real Player against a fake tab browser, a hand-driven clock and an owner that deletes the
 * Player when the replay ends. Each table row is turned into script XML, loaded through the real
 * script manager, started, and then fed a list of events: time passing, documents completing,
 * navigations, stops. The fake browser and the owner write to one event log stamped with the
 * clock's time, so a whole replay can be compared as a single string. The pieces hold pointers or
 * references to each other, so the fixture resets them in place instead of creating new ones. The
 * last test leaves the fakes aside and ticks an Alertable on the GLib main loop.
 */
#include "script/player.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "script/script_vocabulary.h"
#include "testing/test_home.h"

namespace script_manager {
namespace {

// Timers on a clock that moves only when the test says so; each tick is
// delivered as WM_TIMER to the window, as the main loop would.
class VirtualClock : public WindowTimers {
 public:
  // Setting an id again on the same window replaces its timer, since the pair is the map key.
  // Intervals below 10 ms are raised to 10: a timeout of -1 reaches here as 0 and ticks at now +
  // 10, which is why some expected logs show 10 or 1010.
  bool SetTimer(platform::WindowHandle window, uintptr_t id, uint32_t interval_ms) override {
    // A missing or destroyed window gets no timer, and the caller sees false.
    if (!platform::IsWindow(window)) return false;
    const int interval = static_cast<int>(std::max<uint32_t>(interval_ms, 10));
    timers_[{window, id}] = {now_ + interval, interval};
    return true;
  }
  // False when the window has no timer of that id.
  bool KillTimer(platform::WindowHandle window, uintptr_t id) override {
    return timers_.erase({window, id}) > 0;
  }

  // Delivers the due ticks in time order, including those of timers set by the handlers on the
  // way. With a wait of 3000 at time 0, Advance(10000) ticks at 3000; if that handler sets a wait
  // of 2000, it is due at 5000 and ticks in the same call.
  void Advance(int milliseconds) {
    const int until = now_ + milliseconds;
    for (;;) {
      // Repeated on each round, because the tick just delivered may have ended a replay and
      // destroyed its window.
      DropTimersOfGoneWindows();
      auto next = std::min_element(timers_.begin(), timers_.end(),
                                   [](const auto& a, const auto& b) { return a.second.due < b.second.due; });
      // A timer due exactly at the end of the span still ticks.
      if (next == timers_.end() || next->second.due > until) break;
      // The clock moves before the tick is sent, so log lines and new timers made by the handler
      // count from the due time and not from the start of the span.
      now_ = next->second.due;
      // Timers repeat until killed. The next due time is set before sending, since the handler may
      // erase this entry and leave the iterator invalid.
      next->second.due += next->second.interval;
      // The key is copied out for the same reason: the entry may be gone while the message is
      // being handled.
      const auto [window, id] = next->first;
      platform::SendMessage(window, platform::WM_TIMER, id, 0);
    }
    // The whole span passes even when no timer is left, so a restart after After(2000) is logged
    // at 2000.
    now_ = until;
  }

  // Timers whose window is gone do not count, so a replay that destroyed its window passes without
  // having killed its last timer itself.
  bool HasLiveTimer() {
    DropTimersOfGoneWindows();
    return !timers_.empty();
  }
  int now() const { return now_; }

 private:
  struct Timer {
    int due;
    int interval;
  };
  void DropTimersOfGoneWindows() {
    std::erase_if(timers_, [](const auto& timer) { return !platform::IsWindow(timer.first.first); });
  }

  int now_ = 0;
  // Keyed by window and id together: two Players both use id 1, yet their timers stay apart.
  std::map<std::pair<platform::WindowHandle, uintptr_t>, Timer> timers_;
};

// What happened, as "<ms> <what>" lines.
struct EventLog {
  // Takes the clock by reference and reads it at each Add, so a line carries the time at which it
  // was added.
  explicit EventLog(const VirtualClock& clock) : clock(clock) {}
  void Add(const std::string& what) { lines.push_back(std::to_string(clock.now()) + " " + what); }
  std::string Joined() const {
    std::string out;
    for (const std::string& line : lines) out += (out.empty() ? "" : "; ") + line;
    return out;
  }
  // Must outlive the log. Replay assigns a new value to the fixture's clock, which keeps the
  // object in place and this reference valid.
  const VirtualClock& clock;
  std::vector<std::string> lines;
};

// The tab browser as the player sees it. An action whose value is "fail"
// fails, "fail once" fails on its first dispatch only, "stop" has the
// owner stop the replay from inside the dispatch; a key copy fails when it
// carries fail_key.
class FakeTabBrowser : public capture::IReplayTabBrowser {
 public:
  explicit FakeTabBrowser(EventLog* log) : log_(log) {}

  // Returns the listener it replaces; the Player keeps that one to pass calls on to and puts it
  // back when the replay ends.
  capture::IBrowserCallback* SetBrowserListener(capture::IBrowserCallback* listener) override {
    return std::exchange(listener_, listener);
  }
  void SetReplayPlayer(capture::IReplayPlayer* player) override { player_ = player; }
  CAction* GetPendingPageLoadAction() const override { return pending_; }
  void SetPendingPageLoadAction(CAction* action) override { pending_ = action; }

  // The result is what the Player takes as success or failure, except for a "PageLoad", whose
  // result it ignores.
  bool DispatchReplayAction(CAction* action) override {
    const std::string type = action->GetActionType();
    const std::string value = action->GetActionValue();
    // A key event arrives here as one copy per key, each with its own code at index 0, so the log
    // gets a line for every key played.
    if (type == ScriptVocabulary::kKeyEvent) {
      log_->Add(type + " " + std::to_string(action->GetActionKeyCode(0)));
      return action->GetActionKeyCode(0) != fail_key;
    }
    log_->Add(type);
    if (type == ScriptVocabulary::kPageLoad) {
      // Leaves the action pending, as the Player expects: OnReplayDocumentLoaded asks for it to
      // decide whether a completed document ends the wait.
      pending_ = action;
      return false;
    }
    // The Player that called this is deleted before the call returns. The code after it uses just
    // the local value, and the Player notices through its life_ pointer that it is gone.
    if (value == "stop") stop_from_inside();
    // The insertion succeeds the first time an action is seen, giving false, and fails from then
    // on, giving true. Actions are told apart by address, so a restart must use the script as
    // already loaded.
    if (value == "fail once") return !failed_once_.insert(action).second;
    return value != "fail";
  }

  // What the tab browser's page-loaded handling does with a completed
  // document of a tab.
  void CompleteDocument(int tab, const std::string& frame_path) {
    // The player may keep the frame path for a "PageLoad" dispatched later.
    if (player_ != nullptr) player_->OnReplayDocumentLoaded(tab, [frame_path] { return frame_path; });
  }

  capture::IBrowserCallback* listener_ = nullptr;
  capture::IReplayPlayer* player_ = nullptr;
  CAction* pending_ = nullptr;
  // -1 stands for no failing key; Replay sets 99, the code used by the failing-key row.
  int fail_key = -1;
  // Must be set before an action with the value "stop" is dispatched, since calling an empty
  // std::function throws.
  std::function<void()> stop_from_inside;

 private:
  // A pointer rather than a reference, which keeps the class assignable for the reset in Replay.
  EventLog* log_;
  std::set<CAction*> failed_once_;
};

// The main window's part: one Player per replay, deleted when it ends.
class Owner : public IPlayerCallback, public capture::IBrowserCallback {
 public:
  Owner(VirtualClock* clock, EventLog* log) : clock_(clock), log_(log) {}

  // The Player is stored in the member before it starts, because a replay without waits ends
  // inside StartReplay and OnReplayEnded then deletes it there. The result still arrives, as
  // StartReplay touches no member after playing.
  void Start(FakeTabBrowser* browser, CScriptManager* manager) {
    player = std::make_unique<Player>(clock_);
    player->SetPlayerCallback(this);
    // The Player gets a copy, so on_wait_end has to be set before Start to have an effect.
    player->SetWaitEndListener(on_wait_end);
    log_->Add("start");
    EXPECT_TRUE(player->StartReplay(browser, manager));
  }
  void Stop() {
    // A stop may come after the replay has ended, when there is no Player left.
    if (player) player->StopReplay();
  }

  void OnReplayEnded(int code) override {
    log_->Add("end " + std::to_string(code));
    // Deletes the Player whose EndReplay is still on the stack. That works because this call is
    // its last step and running_ is already false, so the destructor does not release the browser
    // a second time.
    player.reset();
  }

  void OnBeforeNewTab(bool by_request, const std::string& address, bool* veto) override {
    calls.push_back("new tab " + std::to_string(by_request) + " " + address);
    *veto = veto_new_tabs;
  }
  void OnBeforeNavigate(int tab, const std::string& address, bool* cancel) override {
    calls.push_back("navigate " + std::to_string(tab) + " " + address);
    *cancel = cancel_navigations;
  }
  void OnDocumentComplete(int tab, const std::string& address, int milliseconds) override {
    calls.push_back("complete " + std::to_string(tab) + " " + address + " " + std::to_string(milliseconds));
  }
  void OnBrowserTabRemoved(int tab) override { calls.push_back("removed " + std::to_string(tab)); }

  std::unique_ptr<Player> player;
  Player::WaitEndListener on_wait_end;
  std::vector<std::string> calls;
  bool veto_new_tabs = false;
  // True lets the pass-on test see the owner's answer come back. Replay switches it off, because
  // the Player forgets a tab's documents only for a navigation that is not cancelled.
  bool cancel_navigations = true;

 private:
  VirtualClock* clock_;
  EventLog* log_;
};

// One action of a test script, with defaults that suit most rows. The member order matters to
// PageLoad, which fills them by position.
struct Act {
  std::string type;
  int wait = 0;
  int timeout = 60000;
  std::vector<int> keys;
  std::string value;
  bool has_locator = true;
  int window = 0;
  std::string frame = "T(FRAME[0])";
};

// The locator stays in place but has no bearing here: the Player compares locators for "PageLoad"
// actions alone.
Act Do(const char* type, int wait, const char* value = "") {
  Act act;
  act.type = type;
  act.wait = wait;
  act.value = value;
  return act;
}
// The wait applies after the last key; between keys the replay keeps its own 500 ms.
Act Keys(std::vector<int> keys, int wait) {
  Act act;
  act.type = "KeyEvent";
  act.wait = wait;
  act.keys = std::move(keys);
  return act;
}
// The wait time is 0 because a "PageLoad" is timed by its timeout.
Act PageLoad(int window, const char* frame, int timeout) {
  return {"PageLoad", 0, timeout, {}, "", true, window, frame};
}
// The locator element is left out altogether, so no document can match the action.
Act PageLoadWithoutLocator(int timeout) {
  Act act = PageLoad(0, "", timeout);
  act.has_locator = false;
  return act;
}

// Puts all actions into one step, which is the one Statuses reads. Values and frames are written
// unescaped and so must hold no XML markup characters.
std::string ScriptText(const std::vector<Act>& acts) {
  std::ostringstream out;
  out << "<transaction><steps><step><id>s</id><actions>";
  for (size_t i = 0; i < acts.size(); ++i) {
    const Act& act = acts[i];
    out << "<action type=\"" << act.type << "\"><group_id>" << i + 1 << "</group_id><wait_time>" << act.wait
        << "</wait_time><timeout>" << act.timeout << "</timeout><value>" << act.value << "</value>";
    // Without keys the element is omitted; the Player then finds an empty key queue and counts the
    // action as done.
    if (!act.keys.empty()) {
      out << "<key_codes>";
      for (int key : act.keys) out << "<key_code>" << key << "</key_code>";
      out << "</key_codes>";
    }
    if (act.has_locator)
      out << "<locator><window>" << act.window << "</window><frame>" << act.frame << "</frame></locator>";
    out << "</action>";
  }
  out << "</actions></step></steps></transaction>";
  return out.str();
}

// Something that happens to a running replay. Each kind reads just the fields it needs: ms for an
// advance, tab and frame for a load, tab for a navigation or a removal.
struct Event {
  enum Kind { kAdvance, kLoad, kNavigation, kTabRemoved, kStop, kRestart } kind;
  int ms = 0;
  int tab = 0;
  std::string frame;
};
Event After(int ms) { return {Event::kAdvance, ms, 0, ""}; }
Event Completes(int tab, const char* frame) { return {Event::kLoad, 0, tab, frame}; }
Event Navigates(int tab) { return {Event::kNavigation, 0, tab, ""}; }
Event TabRemoved(int tab) { return {Event::kTabRemoved, 0, tab, ""}; }
Event Stop() { return {Event::kStop, 0, 0, ""}; }
Event Restart() { return {Event::kRestart, 0, 0, ""}; }

class PlayerTest : public ::testing::Test {
 protected:
  void LoadScript(const std::vector<Act>& acts) {
    testing_support::WriteFileBytes(path, ScriptText(acts));
    // A failure here returns from this helper but not from its caller, so the test goes on and its
    // later checks fail too.
    ASSERT_TRUE(manager.LoadScriptFile(path));
  }
  // Replays the script from a fresh clock, log and tab browser, with the
  // events in their order.
  void Replay(const std::vector<Act>& script, const std::vector<Event>& events) {
    // Assigned in place, since the log and the owner hold on to this object. Time returns to 0 and
    // timers left by the previous row vanish.
    clock = VirtualClock();
    log.lines.clear();
    // Also clears the listener, the pending action and the record of first failures, so the hooks
    // below have to be connected again.
    browser = FakeTabBrowser(&log);
    browser.fail_key = 99;
    browser.stop_from_inside = [this] { owner.Stop(); };
    // Must precede the start, so that the Player finds the owner as the listener to replace and
    // later restore.
    browser.SetBrowserListener(&owner);
    owner.cancel_navigations = false;
    LoadScript(script);
    owner.Start(&browser, &manager);
    for (const Event& event : events) {
      if (event.kind == Event::kAdvance) clock.Advance(event.ms);
      if (event.kind == Event::kLoad) browser.CompleteDocument(event.tab, event.frame);
      bool cancel = false;
      // Goes through whichever listener is installed: the Player during a replay, the owner after
      // it. The owner overwrites cancel, and the Player then reads it to decide whether to forget
      // the tab's documents.
      if (event.kind == Event::kNavigation) browser.listener_->OnBeforeNavigate(event.tab, "http://x/", &cancel);
      if (event.kind == Event::kTabRemoved) browser.listener_->OnBrowserTabRemoved(event.tab);
      if (event.kind == Event::kStop) owner.Stop();
      // The script is not loaded again, so the statuses of the first run decide where the second
      // begins.
      if (event.kind == Event::kRestart) owner.Start(&browser, &manager);
    }
  }
  // The statuses of the first step's actions in script order. In the tables, 0 is an action not
  // reached, 1 one left executing by a stop, 2 a success and 3 a failure. A script without actions
  // gives an empty string.
  std::string Statuses() const {
    std::string out;
    const ScriptStep* step = manager.GetScriptDocument()->GetStepAt(0);
    for (int i = 0; step != nullptr && i < step->GetActionCount(); ++i)
      out += (out.empty() ? "" : " ") + std::to_string(step->GetActionAt(i)->GetActionStatus());
    return out;
  }

  // Members are destroyed in reverse order, so the owner and a Player still running go first,
  // while the browser, clock and manager that Player uses still exist.
  testing_support::TestHome home;
  std::filesystem::path path = home.root() / "replay.ksx";
  CScriptManager manager;
  VirtualClock clock;
  EventLog log{clock};
  FakeTabBrowser browser{&log};
  Owner owner{&clock, &log};
};

// Every case ends its replay; the owner deletes the Player inside
// OnReplayEnded, whichever call ended it.
TEST_F(PlayerTest, ReplaysActionByActionAndReportsTheEnd) {
  struct Case {
    const char* name;
    std::vector<Act> script;
    std::vector<Event> events;
    const char* log;
    const char* statuses;
  };
  // Times add up from the waits. Three keys with a wait of 3000 play at 0, 500 and 1000, and the
  // next action at 1000 + 3000 = 4000. Where two remembered documents meet three page loads at
  // 1000, the first two end at once and the third, its document used up, runs its timeout of 5000
  // to 6000.
  const Case cases[] = {
      {"nothing playable ends inside the start", {}, {}, "0 start; 0 end 0", ""},
      {"waits separate the actions, a zero wait plays on at once",
       {Do("Navigate", 3000), Do("Click", 0), Do("Click", 2000)},
       {After(10000)},
       "0 start; 0 Navigate; 3000 Click; 3000 Click; 5000 end 0",
       "2 2 2"},
      {"key copies 500 ms apart, the last keeps the action's wait",
       {Keys({65, 66, 67}, 3000), Do("Click", 0)},
       {After(10000)},
       "0 start; 0 KeyEvent 65; 500 KeyEvent 66; 1000 KeyEvent 67; 4000 Click; 4000 end 0",
       "2 2"},
      {"a negative wait counts as none, a negative timeout as the shortest",
       {Do("Click", -5), PageLoad(0, "T(FRAME[0])", -1), Do("Click", 0)},
       {After(100)},
       "0 start; 0 Click; 0 PageLoad; 10 Click; 10 end 0",
       "2 2 2"},
      {"a key event without keys succeeds at once",
       {Keys({}, 3000), Do("Click", 0)},
       {},
       "0 start; 0 Click; 0 end 0",
       "2 2"},
      {"a failing key copy fails its action and plays no further key",
       {Keys({65, 99, 67}, 0), Do("Click", 0)},
       {After(10000)},
       "0 start; 0 KeyEvent 65; 500 KeyEvent 99; 500 end 2",
       "3 0"},
      {"a failing action ends inside the start",
       {Do("Click", 0), Do("Click", 0, "fail"), Do("Click", 0)},
       {},
       "0 start; 0 Click; 0 Click; 0 end 2",
       "2 3 0"},
      {"stop during an action's wait",
       {Do("Click", 3000), Do("Click", 0)},
       {After(1000), Stop(), After(10000)},
       "0 start; 0 Click; 1000 end 1",
       "1 0"},
      {"stop between two keys",
       {Keys({65, 66}, 1000)},
       {After(200), Stop(), After(10000)},
       "0 start; 0 KeyEvent 65; 200 end 1",
       "1"},
      {"stop during a page-load wait",
       {PageLoad(0, "T(FRAME[0])", 60000), Do("Click", 0)},
       {After(100), Stop(), After(100000)},
       "0 start; 0 PageLoad; 100 end 1",
       "1 0"},
      {"stop from inside a dispatch",
       {Do("Click", 0, "stop"), Do("Click", 0)},
       {},
       "0 start; 0 Click; 0 end 1",
       "1 0"},
      {"the awaited page completes: the next action plays at once",
       {Do("Navigate", 0), PageLoad(0, "T(FRAME[0])", 60000), Do("Click", 0)},
       {After(1200), Completes(0, "T(FRAME[0])")},
       "0 start; 0 Navigate; 0 PageLoad; 1200 Click; 1200 end 0",
       "2 2 2"},
      {"the awaited frame completes",
       {PageLoad(0, "T(FRAME[0]).I(main)", 5000), Do("Click", 0)},
       {After(100), Completes(0, "T(FRAME[0])"), After(100), Completes(0, "T(FRAME[0]).I(main)")},
       "0 start; 0 PageLoad; 200 Click; 200 end 0",
       "2 2"},
      {"another frame leaves the wait to its timeout",
       {PageLoad(0, "T(FRAME[0]).I(main)", 5000), Do("Click", 0)},
       {After(100), Completes(0, "T(FRAME[0]).I(other)"), Completes(0, "T(FRAME[0])"), After(10000)},
       "0 start; 0 PageLoad; 5000 Click; 5000 end 0",
       "2 2"},
      {"another tab leaves the wait to its timeout",
       {PageLoad(1, "T(FRAME[0])", 5000), Do("Click", 0)},
       {After(100), Completes(0, "T(FRAME[0])"), After(10000)},
       "0 start; 0 PageLoad; 5000 Click; 5000 end 0",
       "2 2"},
      {"a page that completed during the navigation's wait ends the wait at once",
       {Do("Navigate", 1000), PageLoad(0, "T(FRAME[0])", 5000), Do("Click", 0)},
       {After(500), Completes(0, "T(FRAME[0])"), After(10000)},
       "0 start; 0 Navigate; 1000 PageLoad; 1000 Click; 1000 end 0",
       "2 2 2"},
      {"frames completed before their waits end them in any order, each document once",
       {Do("Navigate", 1000), PageLoad(0, "T(FRAME[0])", 5000), PageLoad(0, "T(FRAME[0]).I(f)", 5000),
        PageLoad(0, "T(FRAME[0])", 5000), Do("Click", 0)},
       {After(100), Completes(0, "T(FRAME[0]).I(f)"), Completes(0, "T(FRAME[0])"), After(10000)},
       "0 start; 0 Navigate; 1000 PageLoad; 1000 PageLoad; 1000 PageLoad; 6000 Click; 6000 end 0",
       "2 2 2 2 2"},
      {"a document of an earlier navigation does not count",
       {Do("Navigate", 1000), Do("Navigate", 1000), PageLoad(0, "T(FRAME[0])", 5000), Do("Click", 0)},
       {After(500), Completes(0, "T(FRAME[0])"), After(10000)},
       "0 start; 0 Navigate; 1000 Navigate; 2000 PageLoad; 7000 Click; 7000 end 0",
       "2 2 2 2"},
      {"a document replaced by a new top-level navigation of its tab does not count",
       {Do("Click", 1000), PageLoad(0, "T(FRAME[0])", 5000), Do("Click", 0)},
       {After(100), Completes(0, "T(FRAME[0])"), Navigates(0), After(10000)},
       "0 start; 0 Click; 1000 PageLoad; 6000 Click; 6000 end 0",
       "2 2 2"},
      {"a removed tab's documents do not count",
       {Do("Click", 1000), PageLoad(0, "T(FRAME[0])", 5000), Do("Click", 0)},
       {After(100), Completes(0, "T(FRAME[0])"), TabRemoved(0), After(10000)},
       "0 start; 0 Click; 1000 PageLoad; 6000 Click; 6000 end 0",
       "2 2 2"},
      {"a document completed before the action ahead of the wait does not count",
       {Do("Navigate", 1000), Do("Click", 0), PageLoad(0, "T(FRAME[0])", 5000), Do("Click", 0)},
       {After(500), Completes(0, "T(FRAME[0])"), After(10000)},
       "0 start; 0 Navigate; 1000 Click; 1000 PageLoad; 6000 Click; 6000 end 0",
       "2 2 2 2"},
      {"nor one completed before a key ahead of the wait",
       {Do("Navigate", 1000), Keys({65}, 0), PageLoad(0, "T(FRAME[0])", 5000), Do("Click", 0)},
       {After(500), Completes(0, "T(FRAME[0])"), After(10000)},
       "0 start; 0 Navigate; 1000 KeyEvent 65; 1010 PageLoad; 6010 Click; 6010 end 0",
       "2 2 2 2"},
      {"a document completed during a click's wait ends the wait that follows",
       {Do("Click", 1000), PageLoad(0, "T(FRAME[0]).I(f)", 5000), Do("Click", 0)},
       {After(500), Completes(0, "T(FRAME[0]).I(f)"), After(10000)},
       "0 start; 0 Click; 1000 PageLoad; 1000 Click; 1000 end 0",
       "2 2 2"},
      {"a page-load action without a locator waits for its timeout",
       {PageLoadWithoutLocator(2000), Do("Click", 0)},
       {Completes(0, "T(FRAME[0])"), After(10000)},
       "0 start; 0 PageLoad; 2000 Click; 2000 end 0",
       "2 2"},
      {"a page-load reached by a zero-wait chain stays pending",
       {PageLoad(0, "T(FRAME[0])", 5000), Do("Click", 0), PageLoad(0, "T(FRAME[0]).I(f)", 5000),
        Do("Click", 0)},
       {After(100), Completes(0, "T(FRAME[0])"), After(100), Completes(0, "T(FRAME[0]).I(f)")},
       "0 start; 0 PageLoad; 100 Click; 100 PageLoad; 200 Click; 200 end 0",
       "2 2 2 2"},
      {"a second replay after a complete one ends at once",
       {Do("Click", 0), Do("Click", 1000)},
       {After(2000), Restart()},
       "0 start; 0 Click; 0 Click; 1000 end 0; 2000 start; 2000 end 0",
       "2 2"},
      {"a second replay after a failure begins at the failed action",
       {Do("Click", 0), Do("Click", 0, "fail once"), Do("Click", 0)},
       {Restart()},
       "0 start; 0 Click; 0 Click; 0 end 2; 0 start; 0 Click; 0 Click; 0 end 0",
       "2 2 2"},
      {"a second replay after a stop begins at the stopped action",
       {Do("Click", 1000), Do("Click", 0)},
       {After(500), Stop(), Restart(), After(2000)},
       "0 start; 0 Click; 500 end 1; 500 start; 500 Click; 1500 Click; 1500 end 0",
       "2 2"},
  };
  // The rows share one fixture, which Replay resets. The checks are EXPECTs, so one failing row
  // does not hide the others, and the trace names it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Replay(c.script, c.events);
    EXPECT_EQ(log.Joined(), c.log);
    EXPECT_EQ(Statuses(), c.statuses);
    EXPECT_EQ(owner.player, nullptr) << "the replay did not end";
    // After any kind of end the browser must be as it was before the start: the old listener back,
    // no player and no pending action.
    EXPECT_EQ(browser.listener_, &owner);
    EXPECT_EQ(browser.player_, nullptr);
    EXPECT_EQ(browser.pending_, nullptr);
    EXPECT_FALSE(clock.HasLiveTimer());
  }
}

// The owner can tell what ended each wait: its time, or the document it
// waited for.
TEST_F(PlayerTest, EachWaitTellsWhetherItsTimeOrItsDocumentEndedIt) {
  struct Case {
    const char* name;
    std::vector<Act> script;
    std::vector<Event> events;
    const char* waits;
  };
  // For two keys with a wait of 1000, the first wait ends at 500 and the second at 500 + 1000 =
  // 1500. A page remembered from the wait before gives two lines at the same time: the
  // navigation's by time, then the page load's by document.
  const Case cases[] = {
      {"an action's wait", {Do("Click", 1000), Do("Click", 0)}, {After(2000)}, "1000 Click time"},
      {"each key's wait", {Keys({65, 66}, 1000)}, {After(3000)}, "500 KeyEvent time; 1500 KeyEvent time"},
      {"the awaited page",
       {Do("Navigate", 0), PageLoad(0, "T(FRAME[0])", 5000)},
       {After(300), Completes(0, "T(FRAME[0])")},
       "300 PageLoad document"},
      {"a page that completed during the wait before",
       {Do("Navigate", 1000), PageLoad(0, "T(FRAME[0])", 5000)},
       {After(500), Completes(0, "T(FRAME[0])"), After(2000)},
       "1000 Navigate time; 1000 PageLoad document"},
      {"a page that never completes", {PageLoad(0, "T(FRAME[0])", 5000)}, {After(6000)}, "5000 PageLoad time"},
  };
  // Separate from the fixture's log, which Replay clears and the browser fills, but on the same
  // clock.
  EventLog waits(clock);
  owner.on_wait_end = [&](const CAction& action, WaitEnd how) {
    waits.Add(action.GetActionType() + (how == WaitEnd::kTimeElapsed ? " time" : " document"));
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    waits.lines.clear();
    Replay(c.script, c.events);
    EXPECT_EQ(waits.Joined(), c.waits);
    EXPECT_EQ(owner.player, nullptr) << "the replay did not end";
  }
  // The listener refers to waits, a local of this test, while the owner belongs to the fixture and
  // lives longer.
  owner.on_wait_end = nullptr;
}

// Does not go through Replay, so the owner still cancels navigations by default.
TEST_F(PlayerTest, PassesEveryBrowserCallOnToTheListenerItReplaced) {
  browser.SetBrowserListener(&owner);
  owner.veto_new_tabs = true;
  // The clock is never advanced, so this wait keeps the Player running and installed as listener
  // throughout.
  LoadScript({Do("Click", 1000)});
  owner.Start(&browser, &manager);
  ASSERT_EQ(browser.listener_, owner.player.get());

  // Both start as false, so true afterwards can only be the owner's answer, handed back through
  // the Player.
  bool veto = false, cancel = false;
  browser.listener_->OnBeforeNewTab(false, "http://127.0.0.1/popup", &veto);
  browser.listener_->OnBeforeNavigate(1, "http://127.0.0.1/a", &cancel);
  browser.listener_->OnDocumentComplete(1, "http://127.0.0.1/a", 42);
  browser.listener_->OnBrowserTabRemoved(2);
  EXPECT_TRUE(veto);
  EXPECT_TRUE(cancel);
  EXPECT_EQ(owner.calls,
            (std::vector<std::string>{"new tab 0 http://127.0.0.1/popup", "navigate 1 http://127.0.0.1/a",
                                      "complete 1 http://127.0.0.1/a 42", "removed 2"}));
  owner.Stop();
  EXPECT_EQ(browser.listener_, &owner);
}

// Neither Player here has a callback, so an end is not reported to anyone and deleting them is
// left to the test.
TEST_F(PlayerTest, RefusesASecondStartWhileRunningAndADeletedPlayerLeavesNothingBehind) {
  browser.SetBrowserListener(&owner);
  LoadScript({Do("Click", 1000), Do("Click", 0)});
  Player player(&clock);
  ASSERT_TRUE(player.StartReplay(&browser, &manager));
  // The refused starts must change nothing: the timer and the current action checked below are
  // still those of the first start.
  EXPECT_FALSE(player.StartReplay(&browser, &manager));
  EXPECT_FALSE(player.StartReplay(nullptr, &manager));
  EXPECT_EQ(player.GetTimerId(), Player::kWaitTimerId);
  EXPECT_EQ(player.GetCurrentAction(), manager.GetScriptDocument()->GetStepAt(0)->GetActionAt(0));

  // The second Player gets its own manager and browser, because a running replay moves the
  // manager's cursor and occupies the browser's listener.
  CScriptManager other_manager;
  ASSERT_TRUE(other_manager.LoadScriptFile(path));
  FakeTabBrowser other(&log);
  other.SetBrowserListener(&owner);
  auto running = std::make_unique<Player>(&clock);
  ASSERT_TRUE(running->StartReplay(&other, &other_manager));
  // Deleted in the middle of its wait: the destructor gives the browser back, which is what the
  // next two checks look for.
  running.reset();
  EXPECT_EQ(other.listener_, &owner);
  EXPECT_EQ(other.player_, nullptr);
  // The first player also runs out here: its wait ends at 1000, the second click plays and the
  // replay ends.
  clock.Advance(5000);  // a tick for the deleted player would be a use after free
}

class TickCounter : public Alertable {
 public:
  using Alertable::SetWindowTimer;
  // Killing the timer inside its own tick keeps a repeating timer to one entry in ticks.
  void OnTimer(unsigned id) override {
    ticks.push_back(id);
    KillWindowTimer(id);
  }
  std::vector<unsigned> ticks;
};

// Uses real time: the loop below blocks in the GLib main context until the 1 ms timer has ticked.
TEST(AlertableTest, TicksOnTheMainLoopUntilItsWindowGoes) {
  TickCounter counter;
  EXPECT_FALSE(counter.SetWindowTimer(1, 1)) << "no window yet";
  counter.CreateTimerWindow();
  const platform::WindowHandle window = counter.GetHWND();
  ASSERT_TRUE(platform::IsWindow(window));
  ASSERT_TRUE(counter.SetWindowTimer(7, 1));
  while (counter.ticks.empty()) g_main_context_iteration(nullptr, TRUE);
  EXPECT_EQ(counter.ticks, std::vector<unsigned>{7});

  // Only the low word of wParam names the timer; other messages are ignored.
  EXPECT_EQ(platform::SendMessage(window, platform::WM_TIMER, 0x50003, 0), 0);
  EXPECT_EQ(platform::SendMessage(window, 0x0400, 1, 2), 0);
  // Still two entries, so the message that is not WM_TIMER added no tick.
  EXPECT_EQ(counter.ticks, (std::vector<unsigned>{7, 3}));

  counter.DestroyTimerWindow();
  EXPECT_FALSE(platform::IsWindow(window));
}

}  // namespace
}  // namespace script_manager
