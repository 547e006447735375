// The program's popup menus on a real display, opened from the buttons of
// the program's own layout: each menu file opens at its button, greys what
// cannot run now, runs exactly one command and resets the menu bar.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/disabled_commands.h"
#include "app/dui_message_box.h"
#include "app/menu_button_ui.h"
#include "app/menu_resolver.h"
#include "app/menu_state.h"
#include "app/skin_window_test_support.h"

namespace app {
namespace {

using DuiLib::CMenuElementUI;
using DuiLib::CMenuWnd;
using kit_screen::ClickAt;
using kit_screen::RunUntil;

// What the command states leave disabled before any data, tab or script exists.
const int kDisabledAtStart[] = {40002, 40003, 40013, 40006, 40007};

// Reads the same list that SetUp disables, so the expected greying and the real command states
// cannot drift apart.
bool IsDisabledAtStart(int id) {
  for (int disabled : kDisabledAtStart) {
    if (disabled == id) return true;
  }
  return false;
}

// Item positions are relative to the menu's client area, while ClickAt takes screen points. A
// rectangle from (10, 20) to (110, 44) gives (60, 32) before the conversion.
DuiLib::POINT ItemCentre(CMenuWnd* menu, CMenuElementUI* item) {
  const DuiLib::RECT& rc = item->GetPos();
  return menu->ClientToScreen({(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2});
}

// The kit and the program each keep a record of the open root menu, so both must be clear before a
// menu counts as closed.
bool AllMenusClosed() { return CMenuWnd::GetOpenRootMenu() == 0 && GetMenuState().root_menu == 0; }

// The click handler plays the main window's part: it opens menu_file_ when the clicked control is
// named anchor_. OpenFrom sets both names and clicks, and target_ records the commands that the
// menu runs.
class PopupMenus : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { app_testing::UseProgramSkin(); }
  void SetUp() override {
    // These states are not tied to the fixture's window, so TearDown has to remove the same ids or
    // they would carry over into the next test.
    for (int id : kDisabledAtStart) AddDisabledCommand(id);
    window_.on_notify = [this](DuiLib::TNotifyUI& msg) {
      if (msg.sType != "click" || msg.pSender->GetName() != anchor_) return;
      // As the main window opens its menus: under the button's bottom-left corner
      // (the cache box's menu under its parent's).
      DuiLib::CControlUI* at = anchor_ == "cacheboxlistbtn" ? msg.pSender->GetParent() : msg.pSender;
      const DuiLib::POINT corner = window_.ClientToScreen({at->GetPos().left, at->GetPos().bottom});
      menu_ = ShowPopupMenu(menu_file_, corner.x, corner.y, &target_);
    };
    ASSERT_TRUE(window_.Open());
    // The handle exists only once the window is open, and it must be set before a menu is given
    // target_.
    target_.window = window_.GetHWND();
  }
  // Menus are closed first and messages run until both records are clear, so the window that
  // opened them is still there while they go.
  void TearDown() override {
    CMenuWnd::CloseAllMenus();
    RunUntil(AllMenusClosed);
    window_.DestroyWindow();
    for (int id : kDisabledAtStart) RemoveDisabledCommand(id);
  }
  CMenuWnd* OpenFrom(const std::string& anchor, const std::string& file) {
    anchor_ = anchor;
    menu_file_ = file;
    // Cleared so that the wait below cannot take the pointer of an earlier menu for the new one.
    // The click handler fills it in; the caller gets null when no visible menu appears.
    menu_ = nullptr;
    ClickAt(window_.ScreenCenterOf(anchor));
    if (!RunUntil([&] { return menu_ != nullptr && menu_->IsWindowVisible(); })) return nullptr;
    kit_screen::Settle();
    return menu_;
  }

  app_testing::SkinWindow window_;
  app_testing::RecordingCommandTarget target_;
  std::string anchor_;
  std::string menu_file_;
  CMenuWnd* menu_ = nullptr;
};

TEST_F(PopupMenus, EachMenuOpensAtItsButtonGreysTheDisabledCommandsAndRunsOneCommand) {
  struct Case {
    const char* button;
    const char* file;
  };
  const Case cases[] = {{"DataMenuBtn", "DataMenu.xml"},   {"ScriptMenuBtn", "ScriptMenu.xml"},
                        {"ViewMenuBtn", "ViewMenu.xml"},   {"ToolsMenuBtn", "ToolMenu.xml"},
                        {"SetupMenuBtn", "SetupMenu.xml"}, {"HelpMenuBtn", "HelpMenu.xml"},
                        {"cacheboxlistbtn", "CacheBoxMenu.xml"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // The target is shared by all the cases, so commands of the previous menu must go before this
    // one's are compared.
    target_.commands.clear();
    CMenuWnd* menu = OpenFrom(c.button, c.file);
    ASSERT_NE(menu, nullptr);
    DuiLib::CControlUI* button = window_.Find<DuiLib::CControlUI>(c.button);
    // Must pick the same control as the click handler does, because the expected corner is worked
    // out from it.
    DuiLib::CControlUI* anchor = std::string(c.button) == "cacheboxlistbtn" ? button->GetParent() : button;
    const DuiLib::POINT corner = window_.ClientToScreen({anchor->GetPos().left, anchor->GetPos().bottom});
    // The window starts one pixel left of the corner and level with it: a corner at (100, 60)
    // means left 99 and top 60.
    EXPECT_EQ(menu->GetWindowRect().left, corner.x - 1);
    EXPECT_EQ(menu->GetWindowRect().top, corner.y);
    EXPECT_EQ(GetMenuState().root_menu, menu->GetHWND());
    // Not every opener is a MenuButtonUI; for the others the cast gives null and the selection
    // check is skipped.
    if (auto* menu_button = dynamic_cast<MenuButtonUI*>(button)) {
      EXPECT_TRUE(menu_button->IsSelected());
    }

    CMenuElementUI* chosen = nullptr;
    for (CMenuElementUI* item : menu->GetMenuUI()->GetMenuItems()) {
      // An entry that leads to a submenu is neither checked for greying nor chosen as the command
      // to run.
      if (item->HasSubMenu()) continue;
      EXPECT_EQ(item->IsEnabled(), !IsDisabledAtStart(item->GetCommandId())) << item->GetCommandId();
      if (chosen == nullptr && item->IsEnabled()) chosen = item;
    }
    ASSERT_NE(chosen, nullptr);
    // Copied now, because the menu and its items may be deleted by the time the result is
    // compared.
    const int chosen_id = chosen->GetCommandId();
    ClickAt(ItemCentre(menu, chosen));
    ASSERT_TRUE(RunUntil(AllMenusClosed));
    // Gives messages still in the queue a chance to run, so a second command would show up in the
    // list below.
    kit_screen::Settle();
    EXPECT_EQ(target_.commands, std::vector<int>{chosen_id});
    EXPECT_FALSE(GetMenuState().menu_open);
    EXPECT_EQ(GetMenuState().current_button, nullptr);
    if (auto* menu_button = dynamic_cast<MenuButtonUI*>(button)) {
      EXPECT_FALSE(menu_button->IsSelected());
    }
  }
}

TEST_F(PopupMenus, AGreyedCommandDoesNothingAndNotificationsEnableAndDisableItems) {
  CMenuWnd* menu = OpenFrom("DataMenuBtn", "DataMenu.xml");
  ASSERT_NE(menu, nullptr);
  CMenuElementUI* save_all = menu->FindMenuElementById(40002);
  ASSERT_NE(save_all, nullptr);
  ClickAt(ItemCentre(menu, save_all));
  kit_screen::Settle();
  EXPECT_TRUE(target_.commands.empty());
  // A click on a greyed item must leave the menu open as well as run nothing.
  EXPECT_FALSE(AllMenusClosed());

  // The first parameter is the command id, the second what happens to it: 1 enables the item and 2
  // greys it.
  EXPECT_EQ(menu->SendMessage(DuiLib::WM_NOTIFY, 40002, 1), 0);
  EXPECT_TRUE(save_all->IsEnabled());
  menu->SendMessage(DuiLib::WM_NOTIFY, 40001, 2);
  EXPECT_FALSE(menu->FindMenuElementById(40001)->IsEnabled());
  menu->SendMessage(DuiLib::WM_NOTIFY, 49999, 2);  // no such item
  menu->SendMessage(DuiLib::WM_NOTIFY, 40004, 0);  // a run not chosen in the menu
  kit_screen::Settle();
  EXPECT_TRUE(target_.commands.empty());

  // The same click that did nothing above now runs 40002, because the notification enabled the
  // item in the open menu.
  ClickAt(ItemCentre(menu, save_all));
  ASSERT_TRUE(RunUntil(AllMenusClosed));
  kit_screen::Settle();
  EXPECT_EQ(target_.commands, std::vector<int>{40002});
}

// A menu whose life is counted, to see when the kit deletes it.
int live_menus = 0;
class CountedMenu : public MenuResolver {
 public:
  explicit CountedMenu(IMenuCommandTarget* target) : MenuResolver(target) { ++live_menus; }
  ~CountedMenu() override { --live_menus; }
};

TEST_F(PopupMenus, ACommandThatOpensAModalDialogOutlivesTheMenusItsLoopCloses) {
  bool menus_closed_during_dialog = false;
  // No real count is -1, so the check at the end also fails if the dialog callback never ran.
  int menus_alive_during_dialog = -1;
  target_.on_command = [&](int) {
    // Registered before the dialog opens, since ShowDuiMessageBox does not return until the dialog
    // is closed. It waits for the menus too, so the count is taken after they closed but while the
    // command is still running.
    kit_screen::When(
        [] { return platform::FindLocalWindow("DuiMessageBox", "") != 0 && AllMenusClosed(); },
        [&] {
          menus_closed_during_dialog = AllMenusClosed() && !GetMenuState().menu_open;
          menus_alive_during_dialog = live_menus;
          // Posted, not sent, so the dialog handles it from its own loop after this callback has
          // returned.
          platform::PostMessage(platform::FindLocalWindow("DuiMessageBox", ""), DuiLib::WM_CLOSE, DuiLib::IDOK);
        });
    ShowDuiMessageBox(window_.GetHWND(), "模态", "衡岚页面分析专家", 0x40);
  };
  auto* menu = static_cast<MenuResolver*>(
      CMenuWnd::Open(std::make_unique<CountedMenu>(&target_), window_.GetHWND(), "ViewMenu.xml", {300, 300}));
  ASSERT_NE(menu, nullptr);
  // The menu is opened through the kit directly so that it can be a CountedMenu, so the program's
  // record, which AllMenusClosed reads, is filled in by hand.
  GetMenuState().root_menu = menu->GetHWND();
  kit_screen::Settle();
  ClickAt(ItemCentre(menu, menu->FindMenuElementById(40029)));
  // A recorded command alone is not enough to wait for: the menu is deleted only after the command
  // has returned.
  ASSERT_TRUE(RunUntil([&] { return !target_.commands.empty() && live_menus == 0; }));
  EXPECT_TRUE(menus_closed_during_dialog);
  // Closed inside the dialog's loop, but deleted only once the command returned.
  EXPECT_EQ(menus_alive_during_dialog, 1);
  EXPECT_EQ(target_.commands, std::vector<int>{40029});
}

}  // namespace
}  // namespace app
