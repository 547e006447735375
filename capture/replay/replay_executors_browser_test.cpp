// The replay's action executors on live pages of Debian's Chromium, served
// on 127.0.0.1.

#include <ctime>

#include "capture/key_codes.h"
#include "capture/keyboard_state.h"
#include "capture/replay/replay_test_support.h"

namespace capture {
namespace {

using replay_testing::MakeAction;
using replay_testing::MakeLocator;
using replay_testing::RunMainLoopUntil;

constexpr char kTop[] = "T(FRAME[0])";
constexpr char kInner[] = "T(FRAME[0]).I(inner)";

// Every mouse and key event of the page and of its frame, in order.
constexpr char kEventLog[] = R"(<script>
  window.top.log = window.top.log || [];
  const note = text => window.top.log.push(text);
  for (const type of ['mousedown', 'mouseup']) {
    document.addEventListener(type, e => note(type + ' ' + e.pageX + ',' + e.pageY + ' ' + e.target.id));
  }
  document.addEventListener('click', e => note('click ' + e.target.id));
  document.addEventListener('dblclick', e => note('dblclick ' + e.target.id));
  document.addEventListener('keydown', e => note('keydown ' + e.key));
  document.addEventListener('keyup', e => note('keyup ' + e.key));
</script>)";

class ReplayExecutorsTest : public replay_testing::ReplayPageTest {
 protected:
  void ServeForm() {
    server_.Page("/page", std::string("<html><body style='margin:0'>") +
                              "<div id='box' style='position:absolute;left:100px;top:200px;width:50px;"
                              "height:50px;background:#00f'></div>"
                              "<div style='position:absolute;top:300px'><input id='field'>"
                              "<select id='choice'><option value='a'>a</option><option value='b'>b</option>"
                              "</select><textarea id='notes'></textarea><div id='holder'></div></div>"
                              "<iframe id='inner' src='/inner' style='position:absolute;top:400px'></iframe>"
                              "<div id='far' style='position:absolute;left:20px;top:3000px;width:40px;"
                              "height:40px'></div><div id='hidden' style='display:none'>hidden</div>" +
                              kEventLog + "</body></html>");
    server_.Page("/inner", std::string("<html><body><button id='button'>go</button>") + kEventLog +
                               "</body></html>");
    server_.Start();
    ASSERT_EQ(OpenPage("/page"), 0);
  }

  bool Run(script_manager::CAction& action) { return DispatchReplayAction(&action, *tabs_); }
  bool WaitForLog(const std::string& text) { return WaitForValue("log.join('|')", text); }
};

TEST_F(ReplayExecutorsTest, ActionsAreChosenByTheirExactType) {
  ServeForm();
  for (const char* type : {"Script", "ClickAll", "SelectAll", "SetValueAll", "New Action", "click", "pageload",
                           "Unknown", ""}) {
    SCOPED_TRACE(type);
    auto action = MakeAction(type, kTop, "field");
    EXPECT_FALSE(Run(*action));
  }
  // The element executors refuse an action without a locator at once.
  for (const char* type : {"Click", "SetValue", "SetInnerHtml", "MouseEvent", "KeyEvent"}) {
    SCOPED_TRACE(type);
    auto action = MakeAction(type);
    action->SetActionEvent("onmousedown");
    action->AddActionKeyCode(keys::MakeKeyCode(0x1E));
    EXPECT_FALSE(Run(*action));
  }
  EXPECT_EQ(Evaluate("log.length"), 0);
  EXPECT_EQ(Evaluate("document.getElementById('field').style.border"), "");

  auto page_load = MakeAction("PageLoad", kInner);
  EXPECT_FALSE(Run(*page_load));
  EXPECT_EQ(tabs_->GetPendingPageLoadAction(), page_load.get());
  tabs_->SetPendingPageLoadAction(nullptr);
}

TEST_F(ReplayExecutorsTest, NavigateOpensATabWithAPlainRequestAndAlwaysCountsAsPlayed) {
  server_.http().Post("/posted", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("<html><body>posted</body></html>", "text/html");
  });
  server_.Page("/posted", "<html><body>fetched</body></html>");
  server_.Page("/page", "<html><body>first</body></html>");
  server_.Start();
  ASSERT_EQ(OpenPage("/page"), 0);

  auto navigate = MakeAction("Navigate");
  navigate->SetActionUrl(Url("/posted"));
  navigate->SetActionMethod("POST");
  navigate->SetActionPostData("user=a&pass=b");
  EXPECT_TRUE(Run(*navigate));
  ASSERT_EQ(tabs_->GetTabCount(), 2);
  ASSERT_TRUE(RunMainLoopUntil([&] { return listener_.Saw("complete 1 " + Url("/posted")); }));
  const auto posted = server_.LastRequest("/posted");
  ASSERT_TRUE(posted);
  EXPECT_EQ(posted->method, "GET");

  listener_.veto_every_tab = true;
  EXPECT_TRUE(Run(*navigate));
  EXPECT_EQ(tabs_->GetTabCount(), 2);
}

TEST_F(ReplayExecutorsTest, ElementActionsWorkInFramesOnTheElementTheyName) {
  ServeForm();
  const std::string inner = "document.getElementById('inner').contentDocument.getElementById('button')";

  auto click = MakeAction("Click", kInner, "button");
  EXPECT_TRUE(Run(*click));
  EXPECT_TRUE(WaitForLog("click button"));
  EXPECT_EQ(Evaluate(inner + ".style.border"), "1px solid red");

  char today[16];
  const std::time_t now = std::time(nullptr);
  std::strftime(today, sizeof today, "%Y-%m-%d", std::localtime(&now));
  auto set_value = MakeAction("SetValue", kTop, "field");
  set_value->SetActionValue("$DATE(YYYY-MM-DD)");
  EXPECT_TRUE(Run(*set_value));
  EXPECT_EQ(Evaluate("document.getElementById('field').value"), today);

  auto select = MakeAction("SetValue", kTop, "choice");
  select->SetActionValue("b");
  EXPECT_TRUE(Run(*select));
  EXPECT_EQ(Evaluate("document.getElementById('choice').value"), "b");

  // Neither an input nor a select: refused, but framed and scrolled to.
  auto notes = MakeAction("SetValue", kTop, "notes");
  notes->SetActionValue("text");
  EXPECT_FALSE(Run(*notes));
  EXPECT_EQ(Evaluate("document.getElementById('notes').value"), "");
  EXPECT_EQ(Evaluate("document.getElementById('notes').style.border"), "1px solid red");

  // Inner HTML is written as it stands, macros and all.
  auto html = MakeAction("SetInnerHtml", kTop, "holder");
  html->SetActionValue("<b>$DATE(YYYY-MM-DD)</b>");
  EXPECT_TRUE(Run(*html));
  EXPECT_EQ(Evaluate("document.getElementById('holder').innerHTML"), "<b>$DATE(YYYY-MM-DD)</b>");

  for (const char* type : {"Click", "SetValue", "SetInnerHtml"}) {
    SCOPED_TRACE(type);
    auto missing = MakeAction(type, kTop, "nowhere");
    EXPECT_FALSE(Run(*missing));
    auto wrong_frame = MakeAction(type, "T(FRAME[0]).I(nowhere)", "button");
    EXPECT_FALSE(Run(*wrong_frame));
  }
}

TEST_F(ReplayExecutorsTest, MouseEventsClickAtTheElementPlusTheOffset) {
  ServeForm();
  auto down = MakeAction("MouseEvent", kTop, "box");
  down->SetActionEvent("onmousedown");
  down->SetActionPagePoint(5, 7);
  EXPECT_TRUE(Run(*down));
  EXPECT_TRUE(WaitForLog("mousedown 105,207 box|mouseup 105,207 box|click box"));

  // An element below the fold: the page scrolls and the click still lands.
  ASSERT_TRUE(Evaluate("log.length = 0; 0") == 0);
  auto far = MakeAction("MouseEvent", kTop, "far");
  far->SetActionEvent("onmouseup");
  far->SetActionPagePoint(3, 4);
  EXPECT_TRUE(Run(*far));
  EXPECT_TRUE(WaitForLog("mousedown 23,3004 far|mouseup 23,3004 far|click far"));

  // An element that is not rendered has no place to click at: the action
  // fails and nothing is clicked.
  ASSERT_TRUE(Evaluate("window.scrollTo(0, 0); log.length = 0; 0") == 0);
  auto hidden = MakeAction("MouseEvent", kTop, "hidden");
  hidden->SetActionEvent("onmousedown");
  hidden->SetActionBrowserPoint(110, 210);
  EXPECT_FALSE(Run(*hidden));

  // No element: the click goes to the recorded point in the page.
  auto missing = MakeAction("MouseEvent", kTop, "nowhere");
  missing->SetActionEvent("onmousedown");
  missing->SetActionBrowserPoint(110, 210);
  EXPECT_TRUE(Run(*missing));
  EXPECT_TRUE(WaitForLog("mousedown 110,210 box|mouseup 110,210 box|click box"));
}

TEST_F(ReplayExecutorsTest, OtherMouseEventsAreDispatchedAtTheElement) {
  ServeForm();
  auto click = MakeAction("MouseEvent", kInner, "button");
  click->SetActionEvent("onclick");
  EXPECT_TRUE(Run(*click));
  auto double_click = MakeAction("MouseEvent", kInner, "button");
  double_click->SetActionEvent("ondblclick");
  EXPECT_TRUE(Run(*double_click));
  EXPECT_TRUE(WaitForLog("click button|dblclick button"));

  // The name travels as data: one that is no handler name is refused, and
  // nothing of it runs.
  auto injected = MakeAction("MouseEvent", kInner, "button");
  injected->SetActionEvent("onclick\");window.top.log.push(\"injected");
  EXPECT_FALSE(Run(*injected));
  auto missing = MakeAction("MouseEvent", kInner, "nowhere");
  missing->SetActionEvent("onclick");
  EXPECT_FALSE(Run(*missing));
  EXPECT_EQ(Evaluate("log.join('|')"), "click button|dblclick button");
}

TEST_F(ReplayExecutorsTest, KeyCodesTypeCharactersAndKeys) {
  ServeForm();
  ASSERT_TRUE(Evaluate("document.getElementById('field').focus(); 0") == 0);
  const int scan_1 = keys::MapVirtualKeyToScanCode('1');
  const int scan_a = keys::MapVirtualKeyToScanCode('A');
  const int scan_b = keys::MapVirtualKeyToScanCode('B');

  auto keys_action = MakeAction("KeyEvent", kTop, "field");
  // Shift+1 as recorded arrives as its character; a plain letter as a key.
  keys_action->AddActionKeyCode(keys::MakeKeyCode(scan_1, true));
  keys_action->AddActionKeyCode(keys::MakeKeyCode(scan_a));
  EXPECT_TRUE(Run(*keys_action));
  EXPECT_TRUE(WaitForValue("document.getElementById('field').value", "!a"));
  EXPECT_TRUE(WaitForLog("keydown a|keyup a"));

  // Caps Lock on at replay time: a plain letter arrives as its lower-case
  // character.
  KeyboardState& keyboard = CurrentKeyboardState();
  keyboard.SetKeyToggled(keys::VK_CAPITAL, true);
  auto caps_action = MakeAction("KeyEvent", kTop, "field");
  caps_action->AddActionKeyCode(keys::MakeKeyCode(scan_b));
  EXPECT_TRUE(Run(*caps_action));
  keyboard.Reset();
  EXPECT_TRUE(WaitForValue("document.getElementById('field').value", "!ab"));
  EXPECT_EQ(Evaluate("log.join('|')"), "keydown a|keyup a");

  // The element itself is not needed to type.
  auto elsewhere = MakeAction("KeyEvent", kTop, "nowhere");
  elsewhere->AddActionKeyCode(keys::MakeKeyCode(scan_1));
  EXPECT_TRUE(Run(*elsewhere));
  EXPECT_TRUE(WaitForValue("document.getElementById('field').value", "!ab1"));
  // The key goes up after its character is in: the log is cleared only then.
  EXPECT_TRUE(WaitForValue("log[log.length - 1]", "keyup 1"));

  // A scan code without a key still arrives, as a key of no known code.
  ASSERT_TRUE(Evaluate("log.length = 0; 0") == 0);
  auto unknown = MakeAction("KeyEvent", kTop, "field");
  unknown->AddActionKeyCode(keys::MakeKeyCode(0x7E));
  EXPECT_TRUE(Run(*unknown));
  EXPECT_TRUE(WaitForLog("keydown Unidentified|keyup Unidentified"));
}

}  // namespace
}  // namespace capture
