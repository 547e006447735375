// A script written by hand replays in Debian's Chromium against pages
// served on 127.0.0.1: the form sits in an iframe, the replay waits for the
// frame's loads, fills the form and submits it.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "capture/replay/replay_test_support.h"
#include "platform/folders.h"
#include "script/player.h"
#include "script/script_manager.h"

namespace capture {
namespace {

using replay_testing::RunMainLoopUntil;

constexpr int kPageLoadTimeout = 60000;

std::string FormScript(const std::string& start_url) {
  const std::string frame = "<frame>T(FRAME[0]).I(form)</frame>";
  const std::string page_load = "<action type=\"PageLoad\"><locator><window>0</window>" + frame +
                                "</locator><timeout>" + std::to_string(kPageLoadTimeout) + "</timeout></action>";
  return R"(<?xml version="1.0" encoding="UTF-8"?>
<transaction>
  <steps>
    <step>
      <id>s1</id>
      <name>form in a frame</name>
      <actions>
        <action type="Navigate"><url>)" +
         start_url + R"(</url><wait_time>0</wait_time></action>
        )" + page_load + R"(
        <action type="SetValue"><locator><window>0</window>)" +
         frame + R"(<doms><dom type="ID">I(user)</dom></doms></locator>
          <value>$STRING(guest &amp; friend)</value><wait_time>0</wait_time></action>
        <action type="Click"><locator><window>0</window>)" +
         frame + R"(<doms><dom type="Hierarchy">T(HTML[0]).T(BODY[0]).T(FORM[0]).T(INPUT[1])</dom></doms>
          </locator><wait_time>0</wait_time></action>
        )" + page_load + R"(
      </actions>
    </step>
  </steps>
</transaction>
)";
}

// A navigation with a real wait, then waits for the top document and for its
// frame, as the recorder writes them.
std::string WaitingScript(const std::string& start_url, int navigate_wait, int page_load_timeout) {
  auto page_load = [&](const std::string& frame) {
    return "<action type=\"PageLoad\"><locator><window>0</window><frame>" + frame + "</frame></locator><timeout>" +
           std::to_string(page_load_timeout) + "</timeout></action>";
  };
  return "<transaction><steps><step><id>s1</id><actions><action type=\"Navigate\"><url>" + start_url +
         "</url><wait_time>" + std::to_string(navigate_wait) + "</wait_time></action>" + page_load("T(FRAME[0])") +
         page_load("T(FRAME[0]).I(inner)") + "</actions></step></steps></transaction>";
}

// A navigation, a wait for its top document, a click that submits a form
// in the document at click_frame, a wait for the document at wait_frame and
// a value typed into the answer at click_frame.
std::string SubmitScript(const std::string& start_url, const std::string& click_frame, const std::string& wait_frame,
                         int page_load_timeout) {
  auto locator = [](const std::string& frame) { return "<locator><window>0</window><frame>" + frame + "</frame>"; };
  auto page_load = [&](const std::string& frame) {
    return "<action type=\"PageLoad\">" + locator(frame) + "</locator><timeout>" + std::to_string(page_load_timeout) +
           "</timeout></action>";
  };
  return "<transaction><steps><step><id>s1</id><actions><action type=\"Navigate\"><url>" + start_url +
         "</url><wait_time>0</wait_time></action>" + page_load("T(FRAME[0])") + "<action type=\"Click\">" +
         locator(click_frame) +
         "<doms><dom type=\"Hierarchy\">T(HTML[0]).T(BODY[0]).T(FORM[0]).T(INPUT[1])</dom></doms></locator>"
         "<wait_time>0</wait_time></action>" + page_load(wait_frame) + "<action type=\"SetValue\">" +
         locator(click_frame) +
         "<doms><dom type=\"ID\">I(result)</dom></doms></locator><value>x</value><wait_time>0</wait_time>"
         "</action></actions></step></steps></transaction>";
}

// The main window's part at the end of a replay: it deletes the player and
// removes every tab, inside the call that ended the replay.
class ReplayOwner : public script_manager::IPlayerCallback {
 public:
  ReplayOwner(std::unique_ptr<script_manager::Player> player, TabBrowser* tabs)
      : player_(std::move(player)), tabs_(tabs) {}
  void OnReplayEnded(int code) override {
    end_code = code;
    player_.reset();
    tabs_->RemoveAllTabs();
  }
  script_manager::Player* player() const { return player_.get(); }
  int end_code = -1;
  // Each wait of the replay as "<action type> <what ended it>", in order.
  std::string waits;

 private:
  std::unique_ptr<script_manager::Player> player_;
  TabBrowser* tabs_;
};

class ReplayEndToEndTest : public replay_testing::ReplayPageTest {
 protected:
  // Loads the script text and replays it to its end, with the main window's
  // part played by owner, which writes down what ended each wait; false
  // when it did not end within limit (longer than its waits' time-outs, so
  // that a wait ended by its time-out shows as such).
  bool Replay(const std::string& text, script_manager::CScriptManager& manager, ReplayOwner& owner,
              std::chrono::milliseconds limit) {
    const std::filesystem::path script = platform::PrivateTempFolder() / "replayed.ksx";
    std::ofstream(script) << text;
    if (!manager.LoadScriptFile(script)) return false;
    owner.player()->SetPlayerCallback(&owner);
    owner.player()->SetWaitEndListener([&owner](const script_manager::CAction& action, script_manager::WaitEnd how) {
      if (!owner.waits.empty()) owner.waits += "; ";
      owner.waits += action.GetActionType();
      owner.waits += how == script_manager::WaitEnd::kDocumentLoaded ? " document" : " time";
    });
    if (!owner.player()->StartReplay(tabs_, &manager)) return false;
    return RunMainLoopUntil([&] { return owner.end_code != -1; }, limit);
  }
};

TEST_F(ReplayEndToEndTest, AFormInAFrameIsFilledAndSubmittedWithoutWaitingForTimeOuts) {
  server_.Page("/start", "<html><body><h1>start</h1><iframe id='form' src='/form'></iframe></body></html>");
  server_.Page("/form",
               "<html><body><form action='/submit'><input id='user' name='user'><input type='submit'></form>"
               "</body></html>");
  server_.Page("/submit", "<html><body>thanks</body></html>");
  server_.Start();

  script_manager::CScriptManager manager;
  ReplayOwner owner(std::make_unique<script_manager::Player>(), tabs_);
  ASSERT_TRUE(Replay(FormScript(Url("/start")), manager, owner, std::chrono::milliseconds(3 * kPageLoadTimeout)));

  EXPECT_EQ(owner.end_code, script_manager::kReplayPlayedToEnd);
  const auto submitted = server_.LastRequest("/submit");
  ASSERT_TRUE(submitted);
  EXPECT_EQ(submitted->Param("user"), "guest & friend");
  // Both waits ended with their documents, not with a time-out.
  EXPECT_EQ(owner.waits, "PageLoad document; PageLoad document");
  EXPECT_EQ(owner.player(), nullptr);
  EXPECT_EQ(tabs_->GetTabCount(), 0);
  EXPECT_EQ(tabs_->GetPendingPageLoadAction(), nullptr);
}

// The page and its frame load during the navigation's wait: both waits that
// follow end as soon as they begin, not at their time-outs.
TEST_F(ReplayEndToEndTest, DocumentsLoadedDuringTheNavigationsWaitEndTheWaitsThatFollow) {
  constexpr int kNavigateWait = 1500;
  constexpr int kTimeout = 30000;
  server_.Page("/fast", "<html><body><iframe id='inner' src='/inner'></iframe></body></html>");
  server_.Page("/inner", "<html><body>inner</body></html>");
  server_.Start();
  script_manager::CScriptManager manager;
  ReplayOwner owner(std::make_unique<script_manager::Player>(), tabs_);
  ASSERT_TRUE(Replay(WaitingScript(Url("/fast"), kNavigateWait, kTimeout), manager, owner,
                     std::chrono::milliseconds(3 * kTimeout)));

  EXPECT_EQ(owner.end_code, script_manager::kReplayPlayedToEnd);
  EXPECT_EQ(owner.waits, "Navigate time; PageLoad document; PageLoad document");
  const script_manager::ScriptStep* step = manager.GetScriptDocument()->GetStepAt(0);
  for (int i = 0; i < step->GetActionCount(); ++i)
    EXPECT_EQ(step->GetActionAt(i)->GetActionStatus(), script_manager::kActionSucceeded) << i;
}

// A frame's document completes before its page's top document, so when the
// wait for the top document ends the frame's is there already: the wait
// after the click ends with the answer to the submit, not with that frame.
TEST_F(ReplayEndToEndTest, AWaitAfterASubmitEndsWithTheAnswerNotWithTheFormsPage) {
  constexpr int kTimeout = 20000;
  const std::string form =
      "<form action='/submit'><input id='user' name='user'><input type='submit'></form>";
  const std::string inner = "<iframe id='inner' src='/inner'></iframe>";
  server_.Page("/top", "<html><body>" + form + inner + "</body></html>");
  server_.Page("/framed", "<html><body><h1>start</h1><iframe id='form' src='/form'></iframe></body></html>");
  server_.Page("/form", "<html><body>" + form + "</body></html>");
  server_.Page("/inner", "<html><body>inner</body></html>");
  server_.Page("/submit", "<html><body><input id='result'>" + inner + "</body></html>");
  server_.Start();
  const struct {
    const char* start;
    const char* click_frame;
    const char* wait_frame;
  } cases[] = {{"/top", "T(FRAME[0])", "T(FRAME[0]).I(inner)"},
               {"/framed", "T(FRAME[0]).I(form)", "T(FRAME[0]).I(form)"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.start);
    script_manager::CScriptManager manager;
    ReplayOwner owner(std::make_unique<script_manager::Player>(), tabs_);
    ASSERT_TRUE(Replay(SubmitScript(Url(c.start), c.click_frame, c.wait_frame, kTimeout), manager, owner,
                       std::chrono::milliseconds(3 * kTimeout)));

    // Each wait ended with a document, and the one after the submit with the
    // answer's: the value typed next found the answer's field.
    EXPECT_EQ(owner.end_code, script_manager::kReplayPlayedToEnd);
    EXPECT_EQ(owner.waits, "PageLoad document; PageLoad document");
    const script_manager::ScriptStep* step = manager.GetScriptDocument()->GetStepAt(0);
    for (int i = 0; i < step->GetActionCount(); ++i)
      EXPECT_EQ(step->GetActionAt(i)->GetActionStatus(), script_manager::kActionSucceeded) << i;
  }
}

}  // namespace
}  // namespace capture
