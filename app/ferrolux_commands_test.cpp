// The names the main window's save commands make.

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "app/ferrolux_commands.h"
#include "capture/data_control_center.h"

namespace app {
namespace {

// Checks by table how the save commands make their names: a data file is named after the host of a
// browsed address or the last part of a script's path, and a screenshot's path gets .png where it
// is lacking.
TEST(CommandNames, ADefaultDataFileNameIsASafeNameFollowedByTheLocalTime) {
  struct Case {
    int32_t type;
    const char* title;
    const char* base;
  };
  const Case cases[] = {
      {capture::kBrowsingData, "http://www.a.test:8080/x?y", "www.a.test"},
      {capture::kBrowsingData, "本地页面", "本地页面"},
      {capture::kScriptData, "/home/u/流程/登录.ksx", "登录.ksx"},
      {capture::kScriptData, "/home/u/..", "__"},
      {capture::kBrowsingData, "..", "__"},
      {capture::kBrowsingData, "a\x01/b", "a__b"},
  };
  for (const Case& c : cases) {
    capture::DataItem item;
    item.data_type = c.type;
    item.title = c.title;
    const std::string name = DefaultDataFileName(item);
    // The time is not known beforehand, so a pattern stands in for it: 20 and twelve more digits.
    EXPECT_TRUE(std::regex_match(name, std::regex(std::string(c.base) + "20[0-9]{12}"))) << c.title << " -> " << name;
  }
}

TEST(CommandNames, AScreenshotPathEndsInPngOnce) {
  // Only the ending counts, in any letter case: SHOT.PnG stays, while shot.png.jpg gains .png.
  const std::pair<const char*, const char*> cases[] = {
      {"/d/shot", "/d/shot.png"},         {"/d/shot.png", "/d/shot.png"}, {"/d/SHOT.PnG", "/d/SHOT.PnG"},
      {"/d/shot.png.jpg", "/d/shot.png.jpg.png"}, {"/d/png", "/d/png.png"}, {"", ".png"},
  };
  for (const auto& [chosen, path] : cases) EXPECT_EQ(ScreenshotFilePath(chosen), path) << chosen;
}

}  // namespace
}  // namespace app
