// A script written by hand replays in Debian's Chromium against pages
// served on 127.0.0.1: the form sits in an iframe, the replay waits for the
// frame's loads, fills the form and submits it.

#include <chrono>
#include <filesystem>
#include <fstream>

#include "capture/replay/replay_test_support.h"
#include "platform/folders.h"
#include "script/player.h"
#include "script/script_manager.h"

namespace capture {
namespace {

using replay_testing::RunMainLoopUntil;
using std::chrono::steady_clock;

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

 private:
  std::unique_ptr<script_manager::Player> player_;
  TabBrowser* tabs_;
};

class ReplayEndToEndTest : public replay_testing::ReplayPageTest {};

TEST_F(ReplayEndToEndTest, AFormInAFrameIsFilledAndSubmittedWithoutWaitingForTimeOuts) {
  std::string received;
  server_.Page("/start", "<html><body><h1>start</h1><iframe id='form' src='/form'></iframe></body></html>");
  server_.Page("/form",
               "<html><body><form action='/submit'><input id='user' name='user'><input type='submit'></form>"
               "</body></html>");
  server_.http().Get("/submit", [&received](const httplib::Request& request, httplib::Response& response) {
    received = request.get_param_value("user");
    response.set_content("<html><body>thanks</body></html>", "text/html");
  });
  server_.Start();

  const std::filesystem::path script = platform::PrivateTempFolder() / "form.ksx";
  std::ofstream(script) << FormScript(Url("/start"));
  script_manager::CScriptManager manager;
  ASSERT_TRUE(manager.LoadScriptFile(script));

  ReplayOwner owner(std::make_unique<script_manager::Player>(), tabs_);
  owner.player()->SetPlayerCallback(&owner);
  const auto started = steady_clock::now();
  ASSERT_TRUE(owner.player()->StartReplay(tabs_, &manager));
  ASSERT_TRUE(RunMainLoopUntil([&] { return owner.end_code != -1; }, std::chrono::milliseconds(3 * kPageLoadTimeout)));
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(steady_clock::now() - started);

  EXPECT_EQ(owner.end_code, script_manager::kReplayPlayedToEnd);
  EXPECT_EQ(received, "guest & friend");
  // Both waits ended with their documents, not with a time-out.
  EXPECT_LT(elapsed.count(), kPageLoadTimeout / 2);
  EXPECT_EQ(owner.player(), nullptr);
  EXPECT_EQ(tabs_->GetTabCount(), 0);
  EXPECT_EQ(tabs_->GetPendingPageLoadAction(), nullptr);
}

}  // namespace
}  // namespace capture
