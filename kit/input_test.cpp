/*
 * Feeds synthetic input to a CPaintManagerUI and checks what comes out: control state,
 * notifications caught by a recorder, and requests made to a fake host. The fixture builds a new
 * window from one XML layout for each test and lays it out, so that a control's name can be turned
 * into a mouse point. Notifications arrive while HandleInput is still running, which lets a test
 * install a hook that changes the control tree in the middle of an event.
 */
#include <gtest/gtest.h>

#include "kit/button_ui.h"
#include "kit/dialog_builder.h"
#include "kit/edit_ui.h"
#include "kit/horizontal_layout_ui.h"
#include "kit/list_element_ui.h"
#include "kit/list_ui.h"
#include "kit/option_ui.h"
#include "kit/paint_manager_ui.h"
#include "kit/test_skin.h"
#include "kit/vertical_layout_ui.h"

namespace DuiLib {
namespace {

// Records what a window would be asked for.
class FakeHost : public IWindowHost {
 public:
  // No clock runs here. The key is kept so that a test can hand it to OnTimer itself and later
  // compare it with the key that was stopped.
  void StartTimer(UINT_PTR key, UINT elapse) override { started.emplace_back(key, elapse); }
  void StopTimer(UINT_PTR key) override { stopped.push_back(key); }
  void SetCursor(UiCursor c) override { cursor = c; }
  void OnUnhandledKey(int key) override { unhandled.push_back(key); }
  std::vector<std::pair<UINT_PTR, UINT>> started;
  std::vector<UINT_PTR> stopped;
  std::vector<int> unhandled;
  UiCursor cursor = UICURSOR_ARROW;
};

// Records notifications as "type:sender".
class Recorder : public INotifyUI {
 public:
  void Notify(TNotifyUI& msg) override {
    // The sender's name is copied into the log at once, so the line stays readable after the
    // control has been destroyed. A null sender leaves nothing after the colon.
    log.push_back(msg.sType + ":" + (msg.pSender != nullptr ? msg.pSender->GetName() : std::string()));
    // The hook runs after the line is logged, so the record is complete even when the hook removes
    // the sender.
    if (on_notify) on_notify(msg);
  }
  std::vector<std::string> Matching(const std::string& type) const {
    std::vector<std::string> out;
    for (const auto& line : log) {
      // The colon belongs to the prefix so that the whole type must match: "item" does not find
      // "itemclick:r1".
      if (line.rfind(type + ":", 0) == 0) out.push_back(line);
    }
    return out;
  }
  std::vector<std::string> log;
  std::function<void(TNotifyUI&)> on_notify;
};

// The fixed heights add up to 30 + 30 + 30 + 100 = 190, so "rest" stretches over y 190 to 300 and
// serves as the empty area to move or release over. Several tests rely on o1 starting selected and
// on the edit's limit of five characters.
constexpr char kLayout[] = R"(<Window size="200,300"><VerticalLayout name="root">
  <Button name="btn" text="Go" height="30"/>
  <HorizontalLayout name="options" height="30">
    <Option name="o1" group="g" selected="true"/><Option name="o2" group="g"/><Option name="solo"/>
  </HorizontalLayout>
  <Edit name="edit" height="30" maxchar="5"/>
  <List name="list" height="100"><ListLabelElement name="r0" text="zero" height="20"/>
    <ListLabelElement name="r1" text="one" height="20"/></List>
  <Control name="rest"/>
</VerticalLayout></Window>)";

class Input : public ::testing::Test {
 protected:
  // The size must be set and the layout run before a test starts, because CenterOf reads control
  // positions. Host and recorder are attached after the dialog is built, before input is sent.
  void SetUp() override {
    CDialogBuilder builder;
    CControlUI* root = builder.Create(kLayout, nullptr, &manager_);
    ASSERT_NE(root, nullptr) << builder.GetLastErrorMessage();
    manager_.AttachDialog(root);
    manager_.SetHost(&host_);
    manager_.AddNotifier(&recorder_);
    manager_.SetClientSize(200, 300);
    manager_.UpdateLayout();
  }

  // Gives the middle of the control as last laid out; "btn" at 0,0,200,30 gives 100,15. The name
  // must exist, and after adding or moving controls UpdateLayout has to run first.
  POINT CenterOf(const char* name) {
    RECT rc = manager_.FindControl(std::string_view(name))->GetPos();
    return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
  }
  void Send(InputKind kind, POINT pt) { manager_.HandleInput(InputEvent{kind, pt}); }
  // The point is taken once, before the first event, so press and release hit the same spot even
  // if a handler changes the layout.
  void Click(const char* name) {
    POINT pt = CenterOf(name);
    Send(InputKind::MouseMove, pt);
    Send(InputKind::ButtonDown, pt);
    Send(InputKind::ButtonUp, pt);
  }
  void Key(int code, WORD modifiers = 0) {
    InputEvent e;
    e.kind = InputKind::KeyDown;
    e.keyCode = code;
    e.modifiers = modifiers;
    manager_.HandleInput(e);
  }
  // Sends one Char event per code point, so a Chinese character counts as a single keystroke.
  void Type(const std::u32string& text) {
    for (char32_t c : text) {
      InputEvent e;
      e.kind = InputKind::Char;
      e.character = c;
      manager_.HandleInput(e);
    }
  }

  CPaintManagerUI manager_;
  FakeHost host_;
  Recorder recorder_;
};

TEST_F(Input, ClickNeedsPressAndReleaseOverTheButton) {
  Click("btn");
  EXPECT_EQ(recorder_.Matching("click"), std::vector<std::string>{"click:btn"});
  recorder_.log.clear();
  // Pressed, then released elsewhere: no click, and the capture ends.
  Send(InputKind::ButtonDown, CenterOf("btn"));
  Send(InputKind::MouseMove, CenterOf("rest"));
  Send(InputKind::ButtonUp, CenterOf("rest"));
  EXPECT_TRUE(recorder_.Matching("click").empty());
  // The pushed bit has to be gone too, or the button would stay drawn as pressed after a release
  // elsewhere.
  EXPECT_EQ(static_cast<CButtonUI*>(manager_.FindControl("btn"))->GetButtonState() & UISTATE_PUSHED, 0u);
}

TEST_F(Input, OptionGroupsClickBeforeTheSelectionChanges) {
  auto* o1 = static_cast<COptionUI*>(manager_.FindControl("o1"));
  auto* o2 = static_cast<COptionUI*>(manager_.FindControl("o2"));
  // Limits the hook's check to the first click on o2. At the second click o1 is no longer
  // selected, so the same check would fail.
  bool checked = false;
  recorder_.on_notify = [&](TNotifyUI& msg) {
    // At the click the old selection still stands.
    if (msg.sType == "click" && msg.pSender == o2 && !checked) {
      EXPECT_TRUE(o1->IsSelected());
      checked = true;
    }
  };
  Click("o2");
  EXPECT_EQ(recorder_.log, (std::vector<std::string>{"setfocus:o2", "click:o2", "selectchanged:o2"}));
  EXPECT_FALSE(o1->IsSelected());
  EXPECT_TRUE(o2->IsSelected());
  // Clicking the selected member again keeps it selected and says nothing new.
  recorder_.log.clear();
  Click("o2");
  EXPECT_EQ(recorder_.log, std::vector<std::string>{"click:o2"});
  EXPECT_TRUE(o2->IsSelected());
  // An option outside a group toggles.
  Click("solo");
  Click("solo");
  // The log was cleared before the repeated click on o2, which adds no selectchanged, so the two
  // entries come from "solo" going on and then off.
  EXPECT_EQ(recorder_.Matching("selectchanged").size(), 2u);
  EXPECT_FALSE(static_cast<COptionUI*>(manager_.FindControl("solo"))->IsSelected());
}

TEST_F(Input, ListRowsSelectOnPressAndReportDoubleClicks) {
  auto* list = static_cast<CListUI*>(manager_.FindControl("list"));
  Click("r1");
  // The row itself sends itemclick, while itemselect comes from the list that owns the selection.
  EXPECT_EQ(recorder_.Matching("itemclick"), std::vector<std::string>{"itemclick:r1"});
  EXPECT_EQ(recorder_.Matching("itemselect"), std::vector<std::string>{"itemselect:list"});
  EXPECT_EQ(list->GetCurSel(), 1);
  Send(InputKind::DoubleClick, CenterOf("r0"));
  // The release ends the press that the double click began, so the next Click starts from a clean
  // state.
  Send(InputKind::ButtonUp, CenterOf("r0"));
  EXPECT_EQ(recorder_.Matching("itemdbclick"), std::vector<std::string>{"itemdbclick:r0"});
  // Keys on a focused row move the selection through the list.
  Click("r0");
  Key(VK_DOWN);
  EXPECT_EQ(list->GetCurSel(), 1);
}

TEST_F(Input, FocusedEditTakesKeysAndReportsReturn) {
  auto* edit = static_cast<CEditUI*>(manager_.FindControl("edit"));
  Click("edit");
  EXPECT_TRUE(edit->IsFocused());
  Type(U"ab中文xyz");
  EXPECT_EQ(edit->GetText(), "ab中文x");  // five characters at most
  // Backspace takes the x from the end, Home moves the caret to the front and Delete takes the a,
  // which leaves the b and the two Chinese characters.
  Key(VK_BACK);
  Key(VK_HOME);
  Key(VK_DELETE);
  EXPECT_EQ(edit->GetText(), "b中文");
  Key(VK_RETURN);
  EXPECT_EQ(recorder_.Matching("return"), std::vector<std::string>{"return:edit"});
  // Five accepted characters, one Backspace and one Delete make seven; y and z were refused, and
  // Home and Return leave the text as it is.
  EXPECT_EQ(recorder_.Matching("textchanged").size(), 7u);  // refused characters change nothing
  Click("btn");
  EXPECT_EQ(recorder_.Matching("killfocus"), std::vector<std::string>{"killfocus:edit"});
  // Without a focused control keys go to the window.
  manager_.SetFocus(nullptr);
  Key(VK_ESCAPE);
  EXPECT_EQ(host_.unhandled, std::vector<int>{VK_ESCAPE});
}

TEST_F(Input, EditModelKeepsItsLimitsAndModes) {
  auto* edit = static_cast<CEditUI*>(manager_.FindControl("edit"));
  // The layout allows five characters, so the limit is raised first to let the six letters of
  // "secret" in.
  edit->SetMaxChar(10);
  edit->SetText("secret");
  edit->SetPasswordMode(true);
  EXPECT_EQ(edit->GetDisplayText(), "******");
  // The end of the range is exclusive: 1 to 3 selects the characters at 1 and 2, "ec". Selection
  // and replacement work on the real text even though asterisks are displayed.
  edit->SetSel(1, 3);
  EXPECT_EQ(edit->GetSelText(), "ec");
  edit->ReplaceSel("EC");
  EXPECT_EQ(edit->GetText(), "sECret");
  // Read-only blocks typing and Backspace alike. The edit is given focus explicitly, since
  // otherwise the keys would not reach it and the check would prove nothing.
  edit->SetReadOnly(true);
  edit->SetFocus();
  Type(U"zz");
  Key(VK_BACK);
  EXPECT_EQ(edit->GetText(), "sECret");
  edit->SetReadOnly(false);
  edit->SetNumberOnly(true);
  // With everything selected, the 4 replaces the old text, the a is refused as no digit, and the 2
  // is appended.
  edit->SetSelAll();
  Type(U"4a2");
  EXPECT_EQ(edit->GetText(), "42");
}

TEST_F(Input, EnterAndLeaveTrackTheHotControl) {
  auto* btn = static_cast<CButtonUI*>(manager_.FindControl("btn"));
  std::vector<int> seen;
  // Returning true lets the event go on to the control, so this listener watches without changing
  // the button's behaviour.
  btn->OnEvent += CDelegate([&](void* p) {
    seen.push_back(static_cast<TEventUI*>(p)->Type);
    return true;
  });
  Send(InputKind::MouseMove, CenterOf("btn"));
  EXPECT_EQ(manager_.GetHot(), btn);
  EXPECT_NE(btn->GetButtonState() & UISTATE_HOT, 0u);
  Send(InputKind::SetCursor, CenterOf("btn"));
  EXPECT_EQ(host_.cursor, UICURSOR_HAND);
  Send(InputKind::MouseMove, CenterOf("rest"));
  EXPECT_EQ(btn->GetButtonState() & UISTATE_HOT, 0u);
  // The first move onto the button yields two events, enter before move. Moving on to "rest"
  // yields a leave.
  EXPECT_EQ(seen, (std::vector<int>{UIEVENT_MOUSEENTER, UIEVENT_MOUSEMOVE, UIEVENT_SETCURSOR, UIEVENT_MOUSELEAVE}));
  // A listener that returns false keeps the event from the control.
  btn->OnEvent += CDelegate([](void*) { return false; });
  // The refusing listener stops the enter event before the button handles it, so the hot bit stays
  // clear although the mouse is over it.
  Send(InputKind::MouseMove, CenterOf("btn"));
  EXPECT_EQ(btn->GetButtonState() & UISTATE_HOT, 0u);
  Send(InputKind::MouseLeave, POINT{});
  EXPECT_EQ(manager_.GetHot(), nullptr);
}

TEST_F(Input, ControlTimersTickThroughTheHost) {
  CControlUI* btn = manager_.FindControl("btn");
  ASSERT_TRUE(manager_.SetTimer(btn, 7, 200));
  ASSERT_EQ(host_.started.size(), 1u);
  // The manager chooses the key it gives the host, and the test uses that one for OnTimer. The
  // control's own id, 7, comes back in wParam of the notification.
  EXPECT_EQ(host_.started[0].second, 200u);
  TNotifyUI got;
  recorder_.on_notify = [&](TNotifyUI& msg) { got = msg; };
  manager_.OnTimer(host_.started[0].first);
  EXPECT_EQ(got.sType, "timer");
  EXPECT_EQ(got.pSender, btn);
  EXPECT_EQ(got.wParam, 7u);
  EXPECT_TRUE(manager_.KillTimer(btn, 7));
  EXPECT_EQ(host_.stopped, std::vector<UINT_PTR>{host_.started[0].first});
  // Once killed, the timer is unknown to the manager, so firing it by hand reports false.
  EXPECT_FALSE(manager_.FireTimer(btn, 7));
}

TEST_F(Input, AControlRemovedInItsOwnNotificationDiesAfterwards) {
  auto* root = static_cast<CVerticalLayoutUI*>(manager_.FindControl("root"));
  CControlUI* btn = manager_.FindControl("btn");
  manager_.SetTimer(btn, 1, 10);
  bool destroyed = false;
  btn->OnDestroy += CDelegate([&](void*) {
    destroyed = true;
    return true;
  });
  // Remove takes the button out of the tree during its own click, but destruction waits until the
  // event has been handled. OnDestroy shows the moment: the flag is still false inside the hook
  // and true once Click returns.
  recorder_.on_notify = [&](TNotifyUI& msg) {
    if (msg.sType == "click" && msg.pSender->GetName() == "btn") {
      root->Remove(msg.pSender);
      EXPECT_FALSE(destroyed);  // still alive while its click is handled
    }
  };
  Click("btn");
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(manager_.FindControl("btn"), nullptr);
  // Removing the control also drops its timer, and the host is told to stop it exactly once.
  EXPECT_TRUE(manager_.GetTimers().empty());
  EXPECT_EQ(host_.stopped.size(), 1u);
  // The window goes on working where the button was.
  Click("o1");
  // Moving the mouse over the button's old place and rendering would touch the dead control if the
  // manager still held a pointer to it.
  Send(InputKind::MouseMove, POINT{5, 5});
  cairo_surface_destroy(manager_.RenderToSurface());
}

TEST_F(Input, ARowRemovedFromInsideItsChildsNotificationDiesAfterwards) {
  auto* root = static_cast<CVerticalLayoutUI*>(manager_.FindControl("root"));
  auto* row = new CHorizontalLayoutUI();
  row->SetFixedHeight(20);
  auto* inner = new CButtonUI();
  inner->SetName("inner");
  row->Add(inner);
  // Position 0 puts the new row above "btn", which moves everything down. The layout must run
  // again before Click asks for positions.
  root->AddAt(row, 0);
  manager_.UpdateLayout();
  recorder_.on_notify = [&](TNotifyUI& msg) {
    if (msg.sType == "click" && msg.pSender == inner) {
      // Here the sender's parent is removed, not the sender, so the delay has to cover the whole
      // subtree. Setting the text afterwards writes to the sender while it must still exist.
      root->Remove(row);
      msg.pSender->SetText("still here");  // the sender lives until the click is handled
    }
  };
  Click("inner");
  EXPECT_EQ(manager_.FindControl("inner"), nullptr);
  EXPECT_EQ(manager_.GetFocus(), nullptr);
  manager_.UpdateLayout();
  Click("btn");
  EXPECT_EQ(recorder_.Matching("click").back(), "click:btn");
}

TEST_F(Input, WheelOverARowScrollsItsList) {
  auto* list = static_cast<CListUI*>(manager_.FindControl("list"));
  // With the two rows from the layout this makes 22 rows of 20, 440 in a list 100 high, so there
  // is plenty to scroll.
  for (int i = 0; i < 20; ++i) {
    auto* row = new CListLabelElementUI();
    row->SetFixedHeight(20);
    list->Add(row);
  }
  list->EnableScrollBar();
  list->GetList()->EnableScrollBar();
  manager_.UpdateLayout();
  InputEvent wheel;
  wheel.kind = InputKind::Wheel;
  wheel.point = CenterOf("r0");
  // A negative delta scrolls down. The opposite delta has to bring the list back to exactly 0.
  wheel.wheelDelta = -120;
  manager_.HandleInput(wheel);
  EXPECT_GT(list->GetScrollPos().cy, 0);
  wheel.wheelDelta = 120;
  manager_.HandleInput(wheel);
  EXPECT_EQ(list->GetScrollPos().cy, 0);
}

TEST_F(Input, WheelOverAListWithoutAScrollBarGoesOnUpAndEnds) {
  auto* list = static_cast<CListUI*>(manager_.FindControl("list"));
  auto* row = new CListLabelElementUI();
  row->SetFixedHeight(20);
  // Three rows of 20 fit into the height of 100 and no scroll bar is enabled, so nothing here can
  // use the wheel. The event must pass up through the parents and HandleInput must return.
  list->Add(row);
  manager_.UpdateLayout();
  InputEvent wheel;
  wheel.kind = InputKind::Wheel;
  wheel.point = CenterOf("r0");
  wheel.wheelDelta = -120;
  manager_.HandleInput(wheel);  // used to bounce between the list and its body until the stack ran out
  EXPECT_EQ(list->GetScrollPos().cy, 0);
}

TEST_F(Input, ContextMenuReachesOnlyControlsThatAskForIt) {
  manager_.FindControl("rest")->SetContextMenuUsed(true);
  TNotifyUI got;
  recorder_.on_notify = [&](TNotifyUI& msg) { got = msg; };
  // The button has not asked for context menus, so a right click on it sends no "menu". The same
  // event over "rest" does, with the point of the click.
  Send(InputKind::ContextMenu, CenterOf("btn"));
  EXPECT_TRUE(recorder_.Matching("menu").empty());
  const POINT at = CenterOf("rest");
  Send(InputKind::ContextMenu, at);
  EXPECT_EQ(recorder_.Matching("menu"), std::vector<std::string>{"menu:rest"});
  EXPECT_EQ(got.ptMouse, at);
}

TEST_F(Input, PaintingADamagedPartLeavesTheRestAlone) {
  manager_.FindControl("root")->SetBkColor(0xFF0000FF);
  manager_.UpdateLayout();
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 200, 300);
  cairo_t* cr = cairo_create(surface);
  // Paints just the strip from y 250 to 300 onto a transparent surface. The pixel at y 280 turns
  // blue, while the one at y 200, which also belongs to the root, must stay 0.
  manager_.Paint(cr, RECT{0, 250, 200, 300});
  cairo_destroy(cr);
  EXPECT_EQ(kit_testing::PixelAt(surface, 100, 280), 0xFF0000FFu);
  EXPECT_EQ(kit_testing::PixelAt(surface, 100, 200), 0u);
  cairo_surface_destroy(surface);
}

}  // namespace
}  // namespace DuiLib
