/*
 * Drives popup menus and a combo's drop-down with pointer and key input on a screen and checks
 * which commands or notes come back. The menu fixture shows an owner window, then opens a menu
 * built from one XML text, and the menu appends each command it gets to a list that the fixture
 * holds, so a test can still read the list after the menu has gone. Closing and opening take
 * effect some time after the input, so tests wait with RunUntil for a state that should come, and
 * call Settle before checking that something did not happen.
 */
#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "kit/combo_ui.h"
#include "kit/menu_wnd.h"
#include "kit/on_screen/screen_fixture.h"

namespace {

using namespace DuiLib;
using kit_screen::ClickAt;
using kit_screen::RecordingWindow;
using kit_screen::RunUntil;
using kit_screen::Xdotool;

const char* kMenuXml = R"(<Window>
  <Menu bkcolor="#FFFFFFFF">
    <MenuElement name="open" text="Open" id="101"/>
    <MenuElement name="save" text="Save" id="102"/>
    <MenuElement name="more" text="More">
      <MenuElement name="deep" text="Deep" id="201"/>
      <MenuElement name="deeper" text="Deeper" id="202"/>
    </MenuElement>
  </Menu>
</Window>)";

using Commands = std::vector<std::pair<int, int>>;

// A program's menu: records commands and disables the ids it is given.
class RecordingMenu : public CMenuWnd {
 public:
  // The list is borrowed, not owned: it must outlive the menu, which is why it is a member of the
  // fixture and TearDown waits for the menus to go.
  RecordingMenu(Commands* commands, std::vector<int> disabled) : commands_(commands), disabled_(std::move(disabled)) {}
  void OnMenuCommand(int id, int kind) override { commands_->emplace_back(id, kind); }
  void DisableListedCommands() override {
    for (int id : disabled_) {
      // The lookup gives null for an id it does not find, which includes one inside a submenu that
      // is still closed.
      if (CMenuElementUI* item = FindMenuElementById(id)) item->SetEnabled(false);
    }
  }

 private:
  Commands* commands_;
  std::vector<int> disabled_;
};

// Looks only in the given menu's own window, so an item of a submenu needs that submenu's pointer.
// An unknown name gives (-1, -1).
POINT ItemCenter(CMenuWnd* menu, std::string_view name) {
  CControlUI* item = menu->GetPaintManager().FindControl(name);
  if (item == nullptr) return POINT{-1, -1};
  const RECT& rc = item->GetPos();
  return menu->ClientToScreen(POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2});
}

class Menus : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(owner_.Create(0, "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 50, 50, 300, 200), 0u);
    ASSERT_TRUE(RunUntil([&] { return owner_.paints > 0; }));
  }
  void TearDown() override {
    // The wait lets the menus finish closing while their owner still exists; only then is the
    // owner destroyed.
    CMenuWnd::CloseAllMenus();
    RunUntil([] { return CMenuWnd::GetOpenRootMenu() == 0; });
    owner_.DestroyWindow();
  }
  // The menu goes to (400, 300), clear of the owner, which covers 50 to 350 across and 50 to 250
  // down, so neither hides the other from a click.
  CMenuWnd* OpenMenu(std::vector<int> disabled = {}) {
    CMenuWnd* menu = CMenuWnd::Open(std::make_unique<RecordingMenu>(&commands_, std::move(disabled)), owner_.GetHWND(),
                                    kMenuXml, POINT{400, 300});
    kit_screen::Settle();
    return menu;
  }
  // Keeps only notes that start with "click:", since the owner may record other notifications that
  // say nothing about a press reaching its button.
  std::vector<std::string> OwnerClicks() const {
    std::vector<std::string> clicks;
    for (const std::string& note : owner_.notes) {
      if (note.rfind("click:", 0) == 0) clicks.push_back(note);
    }
    return clicks;
  }
  static bool Closed() { return CMenuWnd::GetOpenRootMenu() == 0; }

  RecordingWindow owner_{kit_screen::kDialogXml};
  Commands commands_;
};

TEST_F(Menus, AChosenSubmenuItemRunsOnceAndEveryLevelCloses) {
  CMenuWnd* menu = OpenMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->GetWindowRect().left, 400);
  EXPECT_EQ(menu->FindMenuElementById(202), nullptr);  // closed submenus are not searched
  Xdotool({"mousemove", std::to_string(ItemCenter(menu, "more").x), std::to_string(ItemCenter(menu, "more").y)});
  // Resting the pointer on the item is enough to open the submenu; no click is sent.
  ASSERT_TRUE(RunUntil([&] { return menu->GetSubMenu() != nullptr; }));
  CMenuWnd* submenu = menu->GetSubMenu();
  EXPECT_EQ(submenu->GetWindowRect().left, menu->GetWindowRect().right);
  EXPECT_NE(menu->FindMenuElementById(202), nullptr);
  ClickAt(ItemCenter(submenu, "deeper"));
  ASSERT_TRUE(RunUntil(Closed));
  // The extra wait after closing gives a second run of the command, or a click passed on to the
  // owner, time to show up before the exact comparisons.
  kit_screen::Settle();
  EXPECT_EQ(commands_, (Commands{{202, 0}}));
  EXPECT_TRUE(OwnerClicks().empty());
}

TEST_F(Menus, ADisabledItemDoesNothingAndAPressOutsideClosesWithoutACommand) {
  struct Case {
    const char* where;
    bool on_owner;
  };
  for (const Case& c : {Case{"empty screen", false}, Case{"owner's button", true}}) {
    CMenuWnd* menu = OpenMenu({102});
    // Item "save" has id 102, the one disabled above, so the click must leave the menu open as
    // well as record nothing.
    ClickAt(ItemCenter(menu, "save"));
    kit_screen::Settle();
    EXPECT_FALSE(Closed()) << c.where;
    // Both points lie outside the menu; the second one is on a live button, which would add a
    // "click:" note if the press went through.
    ClickAt(c.on_owner ? owner_.ScreenCenterOf("ok") : POINT{1000, 900});
    EXPECT_TRUE(RunUntil(Closed)) << c.where;
    kit_screen::Settle();
    EXPECT_TRUE(commands_.empty()) << c.where;
    EXPECT_TRUE(OwnerClicks().empty()) << c.where;  // the press only closed the menu
  }
}

TEST_F(Menus, AKeyOrTheFocusLeavingClosesWithoutACommand) {
  OpenMenu();
  Xdotool({"key", "a"});
  EXPECT_TRUE(RunUntil(Closed));
  CMenuWnd* menu = OpenMenu();
  // Hands the menu the focus-loss message directly, naming the owner as the window that gains the
  // focus, so no real focus change is needed.
  menu->SendMessage(WM_KILLFOCUS, owner_.GetHWND());
  EXPECT_TRUE(RunUntil(Closed));
  kit_screen::Settle();
  EXPECT_TRUE(commands_.empty());
}

TEST_F(Menus, WmNotifyReachesTheMenusCommandHook) {
  CMenuWnd* menu = OpenMenu();
  // SendMessage returns only after the menu has handled the message, so the list can be checked
  // without a wait. The two arguments arrive as id 101 and kind 2.
  EXPECT_EQ(menu->SendMessage(WM_NOTIFY, 101, 2), 0);
  EXPECT_EQ(commands_, (Commands{{101, 2}}));
}

TEST_F(Menus, ARunIsTakenOnlyFromTheItemChosenInTheMenu) {
  CMenuWnd* menu = OpenMenu();
  menu->PostMessage(WM_NOTIFY, 101, 0);  // as a stray or foreign poster would
  kit_screen::Settle();
  EXPECT_TRUE(commands_.empty());
  EXPECT_FALSE(Closed());
  // After the ignored post, a real choice must still work and record its own pair, (102, 0), with
  // no trace of 101.
  ClickAt(ItemCenter(menu, "save"));
  ASSERT_TRUE(RunUntil(Closed));
  kit_screen::Settle();
  EXPECT_EQ(commands_, (Commands{{102, 0}}));
}

TEST(ComboDropDown, OpensUnderTheComboAndAClickOnARowSelectsIt) {
  RecordingWindow window(R"(<Window size="300,200"><VerticalLayout bkcolor="#FFFFFFFF">
      <Combo name="combo" height="30" bkcolor="#FFDDDDDD">
        <ListLabelElement text="one"/><ListLabelElement text="two"/><ListLabelElement text="three"/>
      </Combo><Control/></VerticalLayout></Window>)");
  ASSERT_NE(window.Create(0, "Combo", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 60, 60, 300, 200), 0u);
  ASSERT_TRUE(RunUntil([&] { return window.paints > 0; }));
  auto* combo = window.Find<CComboUI>("combo");
  ClickAt(window.ScreenCenterOf("combo"));
  ASSERT_TRUE(RunUntil([&] { return combo->IsDropDownOpen(); }));
  // The second row of the list, which opens just under the combo.
  const POINT under = window.ClientToScreen(POINT{50, combo->GetPos().bottom + 24 + 12});
  ClickAt(under);
  ASSERT_TRUE(RunUntil([&] { return !combo->IsDropDownOpen(); }));
  // Rows count from zero, so 1 is the row "two".
  EXPECT_EQ(combo->GetCurSel(), 1);
  EXPECT_EQ(window.notes.back(), "itemselect:combo");
  window.DestroyWindow();
}

}  // namespace
