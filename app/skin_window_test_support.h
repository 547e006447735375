#pragma once
// The program's main layout ("Skin.xml" of the skin archive) in a kit
// window of its own, for the panes' tests before the main window exists:
// the program's control factory, every notification recorded, and a
// stand-in main window that records the menu commands it is asked to run.

#include <functional>
#include <string>
#include <vector>

#include "app/control_test_support.h"
#include "app/custom_controls.h"
#include "app/menu_resolver.h"
#include "kit/on_screen/screen_fixture.h"

namespace app_testing {

class SkinWindow : public kit_screen::RecordingWindow {
 public:
  SkinWindow() : RecordingWindow("Skin.xml", "SkinTestWindow") {}
  DuiLib::CControlUI* CreateControl(std::string_view tag) override {
    return app::CreateCustomControl(tag, &m_PaintManager);
  }
  // Opens the window at the screen's top-left corner and waits for its first paint.
  bool Open() {
    if (Create(0, "Ferrolux", DuiLib::WS_OVERLAPPEDWINDOW | DuiLib::WS_VISIBLE, 0, 0, 0, 1280, 800) == 0) return false;
    return kit_screen::RunUntil([&] { return paints > 0; });
  }
};

class RecordingCommandTarget : public app::IMenuCommandTarget {
 public:
  platform::WindowHandle GetMainWindowHandle() const override { return window; }
  void RunMenuCommand(int command_id) override {
    commands.push_back(command_id);
    if (on_command) on_command(command_id);
  }

  platform::WindowHandle window = 0;
  std::vector<int> commands;
  std::function<void(int)> on_command;
};

}  // namespace app_testing
