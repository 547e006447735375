/*
 * Checks the routing of notifications with two small pumps, Pane on top of PaneBase, whose
 * handlers write to a shared list of calls. The tests compare that list and the returned flag to
 * see which handler ran, first through the message maps and then through a bound virtual window.
 */
#include <gtest/gtest.h>

#include "kit/button_ui.h"
#include "kit/container_ui.h"
#include "kit/notify_pump.h"

namespace DuiLib {
namespace {

class PaneBase : public CNotifyPump {
 public:
  std::vector<std::string> calls;
  void OnAnyMenu(TNotifyUI&) { calls.push_back("base menu"); }
  DUI_DECLARE_MESSAGE_MAP()
};

DUI_BEGIN_MESSAGE_MAP(PaneBase, CNotifyPump)
  DUI_ON_MSGTYPE("menu", OnAnyMenu)
DUI_END_MESSAGE_MAP()

class Pane : public PaneBase {
  // The macro ends in a private section, so the handlers below are private. The map can still call
  // them, as its lambdas are written inside a member function of Pane.
  DUI_DECLARE_MESSAGE_MAP()
  void OnStart(TNotifyUI&) { calls.push_back("start"); }
  void OnAnyClick(TNotifyUI& msg) { calls.push_back("click " + msg.pSender->GetName()); }
  void OnReturn(TNotifyUI&) { calls.push_back("return"); }
};

DUI_BEGIN_MESSAGE_MAP(Pane, PaneBase)
  DUI_ON_CLICK_CTRNAME("StartBtn", OnStart)
  DUI_ON_MSGTYPE("click", OnAnyClick)
  DUI_ON_MSGTYPE_CTRNAME("return", "UrlEdit", OnReturn)
DUI_END_MESSAGE_MAP()

TNotifyUI Message(const char* type, CControlUI* sender) {
  TNotifyUI msg;
  msg.sType = type;
  msg.pSender = sender;
  // Copied when the message is made, so it keeps the name even after that name is unbound.
  msg.sVirtualWnd = sender->GetVirtualWnd();
  return msg;
}

TEST(NotifyPump, RoutesByTypeAndControlNameThenBaseMap) {
  Pane pane;
  CButtonUI start, other, edit;
  start.SetName("StartBtn");
  other.SetName("StopBtn");
  edit.SetName("UrlEdit");
  struct Case {
    const char* type;
    CControlUI* sender;
    bool handled;
    const char* call;
  } cases[] = {
      {"click", &start, true, "start"},         // the named entry comes first
      {"click", &other, true, "click StopBtn"},  // an entry without a name takes any control
      {"return", &edit, true, "return"},
      {"return", &other, false, nullptr},        // named for another control
      {"menu", &other, true, "base menu"},       // found in the base class's map
      {"itemselect", &other, false, nullptr},
  };
  for (const Case& c : cases) {
    // One pane serves all cases, so calls left from the case before would spoil the comparison.
    pane.calls.clear();
    TNotifyUI msg = Message(c.type, c.sender);
    EXPECT_EQ(pane.NotifyPump(msg), c.handled) << c.type;
    if (c.call != nullptr) {
      EXPECT_EQ(pane.calls, std::vector<std::string>{c.call}) << c.type;
    }
  }
}

TEST(NotifyPump, VirtualWindowsTakeTheNotificationsOfTheirControls) {
  Pane window, script_pane;
  ASSERT_TRUE(window.AddVirtualWnd("ScriptWnd", &script_pane));
  // A taken name is refused even for the same pump; the first binding stays.
  EXPECT_FALSE(window.AddVirtualWnd("ScriptWnd", &script_pane));
  CContainerUI pane_root;
  pane_root.SetVirtualWnd("ScriptWnd");
  auto* start = new CButtonUI();
  start->SetName("StartBtn");
  pane_root.Add(start);  // inherits the virtual window of its container
  TNotifyUI msg = Message("click", start);
  EXPECT_EQ(msg.sVirtualWnd, "ScriptWnd");
  EXPECT_TRUE(window.NotifyPump(msg));
  // An empty list here shows that the message was not also dispatched to the window's own map.
  EXPECT_TRUE(window.calls.empty());
  EXPECT_EQ(script_pane.calls, std::vector<std::string>{"start"});
  // An unbound name falls back to the window's own map.
  window.RemoveVirtualWnd("ScriptWnd");
  EXPECT_TRUE(window.NotifyPump(msg));
  EXPECT_EQ(window.calls, std::vector<std::string>{"start"});
}

}  // namespace
}  // namespace DuiLib
