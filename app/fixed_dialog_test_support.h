#pragma once
// Driving a dialog on screen as a user would, for the dialogs' tests: run
// it modally, act once it shows, find its controls, read the settings file
// it saved to.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>

#include "app/dialog_support.h"
#include "app/fixed_window.h"
#include "capture/settings_store.h"
#include "kit/on_screen/screen_fixture.h"
#include "platform/ini_file.h"

namespace app_testing {

// The close value of a dialog the test had to close itself.
inline constexpr DuiLib::UINT kDialogStillOpen = 0x5EE;

// Runs `dialog` modally; `act` runs once it is shown, then the dialog is
// closed with kDialogStillOpen if it is still open. Returns its close value.
inline DuiLib::UINT RunDialogWhileShown(app::FixedWindow& dialog,
                                        const std::function<void(app::FixedWindow&)>& act) {
  kit_screen::When([&] { return dialog.IsWindowVisible(); },
                   [&] {
                     act(dialog);
                     dialog.Close(kDialogStillOpen);
                   });
  return app::RunFixedDialog(dialog, 0);
}

// The dialog's control of that name; a missing one fails the test.
inline DuiLib::CControlUI* DialogControl(app::FixedWindow& dialog, std::string_view name) {
  DuiLib::CControlUI* control = dialog.GetPaintManager().FindControl(name);
  EXPECT_NE(control, nullptr) << name;
  return control;
}

// The whole settings file as it is on disk.
inline std::string SettingsFileText() {
  std::ifstream in(capture::GetSettingsStore().settings_file_path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// What the settings file holds for section/key, "<none>" when nothing.
inline std::string StoredSetting(std::string_view section, std::string_view key) {
  return platform::GetPrivateProfileString(section, key, "<none>", 1024,
                                           capture::GetSettingsStore().settings_file_path);
}

}  // namespace app_testing
