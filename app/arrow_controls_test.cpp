/*
 * Drives the app's own controls inside a small test window and checks what the host and the
 * notification log saw. The cursor and menu tests send mouse input; the animation tests send the
 * start and end notifications and fire the timer by hand, so no real time passes. The animation
 * counter and the menu state outlive each window, so the tests compare against a counter value
 * read beforehand and close the menu when they finish.
 */
#include <gtest/gtest.h>

#include "app/arrow_button_ui.h"
#include "app/arrow_option_ui.h"
#include "app/control_test_support.h"
#include "app/custom_controls.h"
#include "app/menu_button_ui.h"
#include "app/menu_state.h"
#include "kit/scroll_bar_ui.h"
#include "kit/vertical_layout_ui.h"

namespace app {
namespace {

using app_testing::ControlWindow;

TEST(ArrowCursor, OwnButtonsKeepTheArrowWhereKitButtonsShowTheHand) {
  ControlWindow w(R"(<HorizontalLayout>
      <ArrowButton name="arrow" width="60"/><ArrowOption name="option" width="60"/>
      <MenuButton name="menu" width="60"/><Button name="kit" width="60"/></HorizontalLayout>)");
  const struct {
    const char* name;
    int cursor;
  } cases[] = {{"arrow", DuiLib::UICURSOR_ARROW},
               {"option", DuiLib::UICURSOR_ARROW},
               {"menu", DuiLib::UICURSOR_ARROW},
               {"kit", DuiLib::UICURSOR_HAND}};
  for (const auto& c : cases) {
    // A value that no case expects, so a cursor left over from the previous case cannot make this
    // one pass.
    w.host.cursor = -1;
    w.Input(DuiLib::InputKind::SetCursor, ControlWindow::CentreOf(w.Find(c.name)));
    EXPECT_EQ(w.host.cursor, c.cursor) << c.name;
  }
  // Only the cursor changes: the arrow button still clicks.
  w.Click(w.Find("arrow"));
  EXPECT_EQ(w.CountSeen("click", w.Find("arrow")), 1);
}

class Animation : public ::testing::Test {
 protected:
  // Two items of 300 in a window 200 high make the list taller than its view, which the scroll bar
  // test needs.
  Animation()
      : w(R"(<VerticalLayout name="list" vscrollbar="true">
          <ArrowOption name="a" height="300"/><ArrowOption name="b" height="300"/></VerticalLayout>)",
          200, 200) {}
  void Start(ArrowOptionUI* option) { w.manager.SendNotify(option, "start_animation"); }
  // Gives false when the option has no such timer running, which is how the stop test sees that
  // the timer is gone.
  bool Tick(ArrowOptionUI* option) { return w.manager.FireTimer(option, ArrowOptionUI::kAnimationTimerId); }
  // Taking the strip from item a serves item b too, because every option builds the same twelve
  // strings.
  std::string Frame(unsigned tick) { return a()->GetFrameImages()[tick % ArrowOptionUI::kFrameCount]; }
  ArrowOptionUI* a() { return w.Find<ArrowOptionUI>("a"); }
  ArrowOptionUI* b() { return w.Find<ArrowOptionUI>("b"); }
  ControlWindow w;
};

TEST_F(Animation, FramesWalkAcrossTheLoadingStrip) {
  const auto& frames = a()->GetFrameImages();
  ASSERT_EQ(frames.size(), 12u);
  EXPECT_EQ(frames[0], "file='loading.png' source='0,0,76,50' dest='50,30,130,80'");
  EXPECT_EQ(frames[1], "file='loading.png' source='76,0,152,50' dest='50,30,130,80'");
  // The last frame starts at 11 x 76 = 836 and ends at 836 + 76 = 912.
  EXPECT_EQ(frames[11], "file='loading.png' source='836,0,912,50' dest='50,30,130,80'");
}

TEST_F(Animation, StartsAndStopsOnTheDataPanesNotifications) {
  Start(a());
  ASSERT_EQ(w.manager.GetTimers().size(), 1u);
  EXPECT_EQ(w.manager.GetTimers()[0].elapse, 200u);
  EXPECT_TRUE(a()->IsAnimating());
  // Read here and not taken as 0, because earlier tests in the same process may have advanced the
  // counter.
  const unsigned tick = ArrowOptionUI::GetAnimationTick();
  ASSERT_TRUE(Tick(a()));
  EXPECT_EQ(a()->GetBkImage(), Frame(tick));
  ASSERT_TRUE(Tick(a()));
  EXPECT_EQ(a()->GetBkImage(), Frame(tick + 1));
  w.manager.SendNotify(a(), "end_animation");
  EXPECT_FALSE(a()->IsAnimating());
  EXPECT_TRUE(w.manager.GetTimers().empty());
  EXPECT_FALSE(Tick(a()));
}

TEST_F(Animation, TwoAnimatedItemsShareOneCounterAndSkipFrames) {
  Start(a());
  Start(b());
  const unsigned tick = ArrowOptionUI::GetAnimationTick();
  // From a counter at t, a shows frame t, b shows t + 1 and a then shows t + 2, so a never shows t
  // + 1.
  Tick(a());
  Tick(b());
  Tick(a());
  EXPECT_EQ(a()->GetBkImage(), Frame(tick + 2));
  EXPECT_EQ(b()->GetBkImage(), Frame(tick + 1));
  EXPECT_EQ(ArrowOptionUI::GetAnimationTick(), tick + 3);
}

TEST_F(Animation, KeepsTheWatchedListsScrollBarAtItsScrollPosition) {
  auto* list = w.Find<DuiLib::CVerticalLayoutUI>("list");
  ASSERT_NE(list->GetVerticalScrollBar(), nullptr);
  a()->SetWatchedContainer(list);
  // No scroll position equals -1, so the first tick takes the synchronising path even with the
  // list at its top.
  a()->SetLastScrollPos(-1);
  Start(a());
  Tick(a());
  EXPECT_EQ(a()->GetLastScrollPos(), 0);
  list->SetScrollPos({0, 120});
  // The remembered position is still 0 while the list has moved, and that difference makes the
  // next tick correct the bar.
  list->GetVerticalScrollBar()->SetScrollPos(7);  // out of step, as while the list moved under the item
  Tick(a());
  EXPECT_EQ(a()->GetLastScrollPos(), list->GetScrollPos().cy);
  EXPECT_EQ(list->GetVerticalScrollBar()->GetScrollPos(), list->GetScrollPos().cy);
  EXPECT_GT(list->GetScrollPos().cy, 0);
}

class MenuBar : public ::testing::Test {
 protected:
  MenuBar()
      : w(R"(<HorizontalLayout height="30">
          <MenuButton name="data" width="60"/><MenuButton name="script" width="60"/>
          <Control/></HorizontalLayout>)") {}
  // The destructor body runs before the member w is destroyed, so the buttons still exist while
  // the menu state lets go of them.
  ~MenuBar() override { OnRootMenuClosed(); }
  MenuButtonUI* data() { return w.Find<MenuButtonUI>("data"); }
  MenuButtonUI* script() { return w.Find<MenuButtonUI>("script"); }
  ControlWindow w;
};

TEST_F(MenuBar, AClickOpensAMenuAndKeepsItsButtonSelected) {
  w.Click(data());
  EXPECT_EQ(w.CountSeen("click", data()), 1);
  EXPECT_TRUE(GetMenuState().menu_open);
  EXPECT_EQ(GetMenuState().current_button, data());
  EXPECT_TRUE(data()->IsSelected());
  OnRootMenuClosed();
  EXPECT_FALSE(data()->IsSelected());
  EXPECT_FALSE(GetMenuState().menu_open);
  EXPECT_EQ(GetMenuState().current_button, nullptr);
}

TEST_F(MenuBar, HoverSwitchesMenusOnlyWhileOneIsOpen) {
  w.MoveTo(script());  // no menu open: hovering opens nothing
  EXPECT_EQ(w.CountSeen("click", script()), 0);
  w.Click(data());
  w.MoveTo(script());
  EXPECT_EQ(w.CountSeen("click", script()), 1);
  EXPECT_EQ(GetMenuState().current_button, script());
  EXPECT_TRUE(script()->IsSelected());
  EXPECT_FALSE(data()->IsSelected());
  OnRootMenuClosed();
  // The count stays at the one click made earlier: with the menu closed, hovering adds none.
  w.MoveTo(data());
  EXPECT_EQ(w.CountSeen("click", data()), 1);
}

TEST(MenuState, AButtonLeavingTheTreeIsForgotten) {
  {
    // The inner scope destroys the window, and the button with it, before the state is looked at
    // again.
    ControlWindow w(R"(<MenuButton name="m"/>)");
    w.Click(w.Find("m"));
    EXPECT_NE(GetMenuState().current_button, nullptr);
  }
  EXPECT_EQ(GetMenuState().current_button, nullptr);
  OnRootMenuClosed();
}

}  // namespace
}  // namespace app
