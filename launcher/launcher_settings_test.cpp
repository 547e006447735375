/*
 * Loads launcher settings into one object twice: first before the test has written a settings
 * file, expecting the defaults, then after writing one, expecting the file's values. The second
 * load therefore also has to replace what the first one left in the object.
 */
#include "launcher/launcher_settings.h"

#include <gtest/gtest.h>

#include "testing/test_home.h"

namespace launcher {
namespace {

// The first matching entry wins. An absent one gives a marker text instead of an empty string, so
// a failed expectation shows whether the entry was missing or empty.
std::string Held(const LauncherSettings& settings, const std::string& section, const std::string& key) {
  for (const LauncherSettings::HeldValue& held : settings.held_values) {
    if (held.section == section && held.key == key) return held.value;
  }
  return "<missing>";
}

TEST(LauncherSettingsTest, TheUpdateServerAndListComeFromTheFileOrTheirDefaults) {
  testing_support::TestHome home;
  LauncherSettings settings;
  LoadLauncherSettings(home.root(), &settings);
  EXPECT_EQ(settings.update_list_path, "/Tavimo/UpdateXml.xml");
  EXPECT_FALSE(settings.update_host.empty());
  EXPECT_EQ(settings.language, 0);
  EXPECT_EQ(Held(settings, "main-ui", "ShowNotifyIcon"), "1");

  testing_support::WriteFileBytes(LauncherSettingsFile(home.root()),
                                  "[UPD]\r\nsrv = updates.test:8080\r\nxml=/client/list.xml\r\n"
                                  "[language]\r\nLanguage=1\r\n[page]\r\nKestrin=http://home.test/\r\n"
                                  "[menu]\r\nMENU_QUIT=\"Leave\"\r\n");
  LoadLauncherSettings(home.root(), &settings);
  EXPECT_EQ(settings.update_host, "updates.test:8080");
  EXPECT_EQ(settings.update_list_path, "/client/list.xml");
  EXPECT_EQ(settings.language, 1);
  EXPECT_EQ(settings.home_page, "http://home.test/");
  EXPECT_EQ(Held(settings, "menu", "MENU_QUIT"), "Leave");
}

}  // namespace
}  // namespace launcher
