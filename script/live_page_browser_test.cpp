// DOM snapshots and key events against Debian's Chromium and pages served on
// 127.0.0.1.

#include <gtest/gtest.h>

#include <map>

#include "browser/browser.h"
#include "browser/testing/browser_fixture.h"
#include "capture/devtools_key_event.h"
#include "capture/key_codes.h"
#include "script/dom_snapshot.h"

namespace dom_tree {
namespace {

using LivePageTest = browser_testing::SharedBrowserTabTest<>;

// The page mixes the ways a frame can be named: by id, by a name that two frames share, and by
// position for the last one. The nested page adds a second level.
TEST_F(LivePageTest, SnapshotOfALivePageTellsFramePathsAndFindsElementsInFrames) {
  server_.Page("/top",
               "<html><body><div id='intro'>top</div><iframe id='main' src='/form'></iframe>"
               "<iframe name='content' src='/first'></iframe><iframe name='content' src='/nested'></iframe>"
               "<iframe src='/last'></iframe></body></html>");
  server_.Page("/form", "<html><body><form><input id='user' name='q'><input name='q'></form></body></html>");
  server_.Page("/first", "<html><body><p id='first'>first</p></body></html>");
  server_.Page("/nested", "<html><body><iframe src='/deep'></iframe></body></html>");
  server_.Page("/deep", "<html><body><div id='deep'>deep</div></body></html>");
  server_.Page("/last", "<html><body><a id='link' name='link'>last</a></body></html>");
  server_.Start();
  Load("/top");

  const browser::Reply reply = tab_->GetDocument();
  ASSERT_TRUE(reply.ok()) << reply.error;
  DomSnapshot snapshot;
  snapshot.SetWindow(0);
  // The tab's id is given as the id of the top frame. The "/top" row gets its locator only if the
  // browser reports that frame under the same id.
  snapshot.SetTopFrameId(tab_->id());
  ASSERT_EQ(snapshot.BuildDomTree(reply.result), DomSnapshot::kBuilt);

  // Frame ids are chosen by the browser at run time, so the rows are keyed by the path of each
  // page's URL. An empty marker means the document has no element with an id to look for.
  const std::map<std::string, std::pair<std::string, std::string>> expected = {
      {"/top", {"T(FRAME[0])", "intro"}},
      {"/form", {"T(FRAME[0]).I(main)", "user"}},
      {"/first", {"T(FRAME[0]).N(content[0])", "first"}},
      {"/nested", {"T(FRAME[0]).N(content[1])", ""}},
      {"/deep", {"T(FRAME[0]).N(content[1]).T(FRAME[0])", "deep"}},
      {"/last", {"T(FRAME[0]).T(FRAME[3])", "link"}},
  };
  ASSERT_EQ(listener_.loaded.size(), expected.size());
  for (const browser::FrameInfo& frame : listener_.loaded) {
    // Keeps the last slash and what follows, so a URL ending in "/form" gives "/form". A page that
    // is not in the table makes at() throw below.
    const std::string path = frame.url.substr(frame.url.rfind('/'));
    SCOPED_TRACE(path);
    const auto& [frame_path, marker] = expected.at(path);
    std::unique_ptr<script_manager::ActionLocator> locator = snapshot.BuildElementLocator(frame.frame_id);
    ASSERT_NE(locator, nullptr);
    EXPECT_EQ(locator->GetLocatorFrame(), frame_path);
    if (marker.empty()) continue;
    locator->AddLocatorPair("ID", "I(" + marker + ")");
    const DomNode* found = FindLocatedElement(*locator, snapshot);
    ASSERT_NE(found, nullptr);
    // The node names the live element for later calls.
    const browser::Reply id = tab_->CallFunction("", "function() { return this.id; }",
                                                 nlohmann::json::array(), found->backend_node_id);
    ASSERT_TRUE(id.ok()) << id.error;
    EXPECT_EQ(id.result["value"], marker);
  }
}

TEST_F(LivePageTest, KeyEventsTypeTheCharactersOfTheirKeys) {
  server_.Page("/keys",
               "<html><body><input id='field' autofocus><script>"
               "window.seen = [];"
               "document.addEventListener('keydown', e => seen.push(e.key + ' ' + e.code + ' ' + e.keyCode));"
               "</script></body></html>");
  server_.Start();
  Load("/keys");
  // Key events go to the element that has the focus, so it is set explicitly before the first key.
  ASSERT_TRUE(tab_->CallFunction("", "function() { document.getElementById('field').focus(); }",
                                 nlohmann::json::array())
                  .ok());

  using namespace capture::keys;
  // Each pair is a virtual key and whether Shift is held. They type a, A, !, a double quote, a
  // blank and z, and Backspace then removes the z, so the field ends with the blank.
  const std::pair<int, bool> typed[] = {{'A', false},      {'A', true},  {'1', true},     {VK_OEM_7, true},
                                        {VK_SPACE, false}, {'Z', false}, {VK_BACK, false}};
  for (const auto& [virtual_key, shifted] : typed) {
    // Shift is not sent as a key of its own but travels in the event parameters, which is why the
    // page's list has no Shift entry. Each call is checked before the next, which keeps down and
    // up in order.
    ASSERT_TRUE(tab_->Call("Input.dispatchKeyEvent", capture::KeyDownEventParams(virtual_key, shifted)).ok());
    ASSERT_TRUE(tab_->Call("Input.dispatchKeyEvent", capture::KeyUpEventParams(virtual_key, shifted)).ok());
  }
  const browser::Reply value = tab_->CallFunction(
      "", "function() { return document.getElementById('field').value; }", nlohmann::json::array());
  ASSERT_TRUE(value.ok()) << value.error;
  EXPECT_EQ(value.result["value"], "aA!\" ");
  // Call hands back the protocol's reply as it is, so the value lies one level deeper here than in
  // a CallFunction result.
  const browser::Reply seen = tab_->Call("Runtime.evaluate", {{"expression", "seen.join('|')"}});
  ASSERT_TRUE(seen.ok()) << seen.error;
  // Each entry is key, code and keyCode. The two blanks before "Space" are the key itself and the
  // separator. Both a and A report 65, since keyCode names the key and not the character.
  EXPECT_EQ(seen.result["result"]["value"],
            "a KeyA 65|A KeyA 65|! Digit1 49|\" Quote 222|  Space 32|z KeyZ 90|Backspace Backspace 8");
}

}  // namespace
}  // namespace dom_tree
