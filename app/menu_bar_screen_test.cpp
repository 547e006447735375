// The menu bar on a real display: a click opens its menu and selects its
// button; closing the menu resets the bar, and hovering then opens nothing.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/control_test_support.h"
#include "app/custom_controls.h"
#include "app/menu_button_ui.h"
#include "app/menu_state.h"
#include "kit/menu_wnd.h"
#include "kit/on_screen/screen_fixture.h"

namespace app {
namespace {

using kit_screen::RunUntil;
using kit_screen::Xdotool;

const char* kMenuBarXml = R"(<Window size="400,200">
  <VerticalLayout bkcolor="#FFE0E8F0">
    <HorizontalLayout height="30" bkcolor="#FF2B3A4F">
      <MenuButton name="DataMenuBtn" text="数据" width="60" textcolor="#FFE0E6EE" selectedbkcolor="#FF3F5573"/>
      <MenuButton name="ScriptMenuBtn" text="脚本" width="60" textcolor="#FFE0E6EE" selectedbkcolor="#FF3F5573"/>
      <Control/>
    </HorizontalLayout>
    <Control/>
  </VerticalLayout>
</Window>)";

// The popup menu's side of the shared state, as the program's menus keep it.
class BarMenu : public DuiLib::CMenuWnd {
 protected:
  // Only the root menu resets the bar; a closing submenu has another handle and leaves it alone.
  // The reset runs before the base class handles the close.
  DuiLib::LRESULT HandleMessage(DuiLib::UINT msg, DuiLib::WPARAM wParam, DuiLib::LPARAM lParam) override {
    if (msg == DuiLib::WM_CLOSE && GetHWND() == GetMenuState().root_menu) OnRootMenuClosed();
    return CMenuWnd::HandleMessage(msg, wParam, lParam);
  }
};

class MenuBarWindow : public kit_screen::RecordingWindow {
 public:
  MenuBarWindow() : RecordingWindow(kMenuBarXml, "MenuBarTestWindow") {}
  DuiLib::CControlUI* CreateControl(std::string_view tag) override { return CreateCustomControl(tag, &m_PaintManager); }
};

class MenuBarOnScreen : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { app_testing::UseProgramSkin(); }
  void SetUp() override {
    window_.on_notify = [this](DuiLib::TNotifyUI& msg) {
      // Stands in for the main window's click handler. Without this filter, notifications from
      // other controls would open a menu too.
      if (msg.sType != "click" || dynamic_cast<MenuButtonUI*>(msg.pSender) == nullptr) return;
      const std::string file = msg.pSender->GetName() == "DataMenuBtn" ? "DataMenu.xml" : "ScriptMenu.xml";
      const DuiLib::RECT& rc = msg.pSender->GetPos();
      // The button's left and bottom edges, taken to screen coordinates, put the menu right under
      // it.
      DuiLib::CMenuWnd* menu = DuiLib::CMenuWnd::Open(std::make_unique<BarMenu>(), window_.GetHWND(), file,
                                                      window_.ClientToScreen({rc.left, rc.bottom}));
      // A failure here leaves only this handler; the test body goes on, and its wait for opened_
      // then fails.
      ASSERT_NE(menu, nullptr) << file;
      // Without this handle BarMenu could not tell that the root menu is closing, and the button
      // would stay selected.
      GetMenuState().root_menu = menu->GetHWND();
      opened_.push_back({file, menu->GetHWND()});
    };
    ASSERT_NE(window_.Create(0, "MenuBar", DuiLib::WS_OVERLAPPEDWINDOW | DuiLib::WS_VISIBLE, 0, 50, 50, 400, 200), 0u);
    ASSERT_TRUE(RunUntil([&] { return window_.paints > 0; }));
  }
  void TearDown() override {
    DuiLib::CMenuWnd::CloseAllMenus();
    // The menus need the message loop to finish closing, so it runs until the root is gone.
    RunUntil([] { return DuiLib::CMenuWnd::GetOpenRootMenu() == 0; });
    // The state is process-wide, so it is reset while the buttons still exist; a flag left behind
    // would reach the next test.
    OnRootMenuClosed();
    window_.DestroyWindow();
  }
  void MoveTo(const char* name) {
    const DuiLib::POINT at = window_.ScreenCenterOf(name);
    Xdotool({"mousemove", std::to_string(at.x), std::to_string(at.y)});
  }
  MenuButtonUI* Button(const char* name) { return window_.Find<MenuButtonUI>(name); }

  struct Opened {
    std::string file;
    DuiLib::HWND menu;
  };
  MenuBarWindow window_;
  std::vector<Opened> opened_;
};

TEST_F(MenuBarOnScreen, AClickOpensItsMenuAndAfterTheMenuClosesHoveringOpensNothing) {
  kit_screen::ClickAt(window_.ScreenCenterOf("DataMenuBtn"));
  ASSERT_TRUE(RunUntil([&] { return opened_.size() == 1; }));
  EXPECT_EQ(opened_[0].file, "DataMenu.xml");
  EXPECT_TRUE(Button("DataMenuBtn")->IsSelected());
  EXPECT_TRUE(GetMenuState().menu_open);
  kit_screen::Settle();
  if (const char* folder = std::getenv("APP_SCREENSHOTS")) {
    const DuiLib::RECT window = window_.GetWindowRect();
    // The menu hangs below the 400 by 200 window, so the picture reaches 120 further right and 200
    // further down.
    kit_screen::SaveScreenshot({window.left, window.top, window.right + 120, window.bottom + 200},
                               std::string(folder) + "/menu_bar_open.png");
  }

  Xdotool({"key", "Escape"});
  // The flag falls as the close message is handled, before the window itself is gone, so both are
  // awaited.
  ASSERT_TRUE(RunUntil([] { return !GetMenuState().menu_open && DuiLib::CMenuWnd::GetOpenRootMenu() == 0; }));
  EXPECT_FALSE(Button("DataMenuBtn")->IsSelected());
  EXPECT_EQ(GetMenuState().current_button, nullptr);
  // The click left the pointer on the data button. Moving away and back makes it enter again, the
  // event that would raise a click if menu_open were still true.
  MoveTo("ScriptMenuBtn");
  MoveTo("DataMenuBtn");
  // Gives the hover time to be handled; without the wait, the count below could pass before the
  // event arrived.
  RunUntil([&] { return window_.GetPaintManager().GetHot() == Button("DataMenuBtn"); });
  EXPECT_EQ(opened_.size(), 1u);
}

}  // namespace
}  // namespace app
