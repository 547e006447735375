// The skin archive the build makes: every layout builds, and the controls
// and images the program asks for by name are there.

#include <gtest/gtest.h>

#include <filesystem>

#include "kit/container_ui.h"
#include "kit/dialog_builder.h"
#include "kit/menu_ui.h"
#include "kit/paint_manager_ui.h"

namespace DuiLib {
namespace {

// Stands in for the program's factory: every own tag becomes a container
// that keeps its name.
class AnyTag : public IDialogBuilderCallback {
 public:
  // The tag name is ignored, so a layout that builds here says nothing about the class the program
  // would make for that tag.
  CControlUI* CreateControl(std::string_view) override { return new CContainerUI(); }
};

// GoogleTest makes a new fixture object for each test, so controls built by one test are not in
// the next one's manager_. The resource folder and archive are set through static calls and shared
// by the whole suite.
class Skin : public ::testing::Test {
 protected:
  // SKIN_ARCHIVE is split in two: for /b/skin.zip the folder /b becomes the resource path and
  // skin.zip is opened by its bare name, so the path has to be set first.
  static void SetUpTestSuite() {
    std::filesystem::path zip(SKIN_ARCHIVE);
    CPaintManagerUI::SetResourcePath(zip.parent_path().string());
    ASSERT_TRUE(CPaintManagerUI::SetResourceZip(zip.filename().string()));
  }
  // A failed build is recorded with the builder's own message and gives null, without ending the
  // test, so callers check the result before using it. The root is attached to manager_, which the
  // tests then ask for names, attribute lists and pixels.
  CControlUI* Build(const char* file) {
    CDialogBuilder builder;
    CControlUI* root = builder.Create(file, &factory_, &manager_);
    EXPECT_NE(root, nullptr) << file << ": " << builder.GetLastErrorMessage();
    if (root != nullptr) manager_.AttachDialog(root);
    return root;
  }
  // The assertion returns from this helper only: after a failed build the calling test goes on
  // with its next line. Missing names are reported one by one, and an empty list checks just that
  // the layout builds.
  void ExpectNames(const char* file, std::initializer_list<const char*> names) {
    ASSERT_NE(Build(file), nullptr);
    for (const char* name : names) EXPECT_NE(manager_.FindControl(std::string_view(name)), nullptr) << file << ": " << name;
  }
  AnyTag factory_;
  CPaintManagerUI manager_;
};

TEST_F(Skin, MainWindowHasEveryNamedControl) {
  ExpectNames("Skin.xml",
              {"UrlEdit", "UrlCombo", "UserChart", "ViewTab", "ScriptTree", "DataModule", "DataPane", "MinBtn",
               "MaxBtn", "CloseBtn", "RestoreBtn", "DataMenuBtn", "ScriptMenuBtn", "ViewMenuBtn", "ToolsMenuBtn",
               "SetupMenuBtn", "HelpMenuBtn", "ShowPaneBtn", "cacheboxlistbtn", "NavigateToolBtn",
               "StopBrowsingToolBtn", "ChartPane", "browser_area", "SaveAllToolBtn", "StartPlayToolBtn",
               "StopPlayToolBtn", "DataList", "HistoryPane", "ButtonZone", "cacheboxex", "ChartSet", "ChartTitle",
               "HistoryBtn_0", "HistoryBtn_7"});
  // These lists are asked of manager_ itself, after Skin.xml has been built into it; they are not
  // controls and FindControl is not used for them.
  for (const char* list : {"VScrollBar", "ArrowOptionCommonItem", "ArrowOptionAnimation", "ArrowOptionAnimationHeader",
                           "ArrowOptionAnimationItem", "TreeNode", "scriptfoderbtn", "deffoderbtn", "foderbtn",
                           "ChartOption"}) {
    EXPECT_FALSE(manager_.GetDefaultAttributeList(list).empty()) << list;
  }
}

// Some names recur between layouts, such as title_option and CloseButton, so each file's names are
// checked right after that file is built.
TEST_F(Skin, WindowPartsHaveTheirControls) {
  ExpectNames("HistoryBtn.xml", {"CommonButton", "TextButton", "CloseButton"});
  ExpectNames("ChartTabTitleItem.xml", {"title_option", "chart_icon"});
  ExpectNames("TabControl.xml", {"titles", "tabs"});
  ExpectNames("TabTitleItem.xml", {"title_option", "close_button"});
  ExpectNames("ClosableTabTitleItem.xml", {"titleBtn", "closeBtn"});
  ExpectNames("DUIMessageBox.xml", {"Caption", "CloseButton", "IconType", "TextContent", "OK", "Cancel"});
  ExpectNames("PageFill.xml", {"domainlist", "common_text", "apply", "ok", "default", "cancle", "CloseButton"});
  ExpectNames("Shadow.xml", {});
}

TEST_F(Skin, ShadowHasASoftEdgeAndAClearMiddle) {
  ASSERT_NE(Build("Shadow.xml"), nullptr);
  // The sample points below depend on this size: 220 by 120 puts the centre at (110, 60), with (8,
  // 60) near the left edge and (110, 8) near the top.
  manager_.SetClientSize(220, 120);
  cairo_surface_t* surface = manager_.RenderToSurface();
  // Cairo requires a flush before the pixels of a surface are read directly.
  cairo_surface_flush(surface);
  auto alpha = [&](int x, int y) {
    // The stride is in bytes and may exceed the width times four, so the row is found in bytes
    // before the cast to 32-bit pixels.
    const unsigned char* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
    // Alpha is the top byte of a native-endian ARGB32 pixel: 0x80000000 >> 24 gives 128.
    return reinterpret_cast<const uint32_t*>(row)[x] >> 24;
  };
  EXPECT_EQ(alpha(110, 60), 0u);
  EXPECT_GT(alpha(8, 60), 0u);
  EXPECT_GT(alpha(110, 8), 0u);
  EXPECT_LT(alpha(0, 0), 255u);
  cairo_surface_destroy(surface);
}

// An item passes when it opens a submenu or its id lies in 40001 to 40033, both ends included;
// 40000 without a submenu fails.
TEST_F(Skin, MenusHoldCommandIds) {
  for (const char* file : {"DataMenu.xml", "ScriptMenu.xml", "ViewMenu.xml", "ToolMenu.xml", "SetupMenu.xml",
                           "HelpMenu.xml", "CacheBoxMenu.xml", "DataPaneMenu.xml"}) {
    CControlUI* root = Build(file);
    ASSERT_NE(root, nullptr);
    // The cast is unchecked, so the interface name and the CMenuUI type must stay paired.
    auto* menu = static_cast<CMenuUI*>(root->GetInterface("Menu"));
    ASSERT_NE(menu, nullptr) << file;
    for (CMenuElementUI* item : menu->GetMenuItems()) {
      EXPECT_TRUE(item->HasSubMenu() || (item->GetCommandId() >= 40001 && item->GetCommandId() <= 40033))
          << file << ": " << item->GetText();
    }
  }
}

TEST_F(Skin, ImagesTheProgramNamesAreInTheArchive) {
  for (const char* image : {"slip_arrow.png", "data_default.png", "mutil_layer_bg.png", "thumb_default.png",
                            "thumb_blank.png", "kestrin.png", "tavimo.png", "script_logo.png", "default_icon.png",
                            "script_icon.png", "loading.png", "cacheboxex.png", "warning.png", "close.png",
                            "infomation.png", "question.png", "multi_scripts.png", "single_script.png",
                            "action-executing.png", "action-succeeded.png", "action-failed.png"}) {
    EXPECT_NE(manager_.GetImageEx(image), nullptr) << image;
  }
  // This one is asserted, not just expected, because its width is read next.
  const TImageInfo* loading = manager_.GetImageEx("loading.png");
  ASSERT_NE(loading, nullptr);
  EXPECT_EQ(loading->nX, 912);  // twelve frames 76 pixels apart
  EXPECT_EQ(manager_.GetImageEx("slip_arrow.png")->nX, 14);
}

}  // namespace
}  // namespace DuiLib
