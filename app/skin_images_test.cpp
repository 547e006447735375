// The main window's default button images must not cover the pictures that
// buttons of its parts carry: history thumbnails and chart-tab icons.

#include <gtest/gtest.h>

#include "app/control_test_support.h"
#include "app/icon_test_support.h"
#include "kit/button_ui.h"
#include "kit/container_ui.h"
#include "platform/folders.h"

namespace app {
namespace {

// Reads one pixel's colour without its top byte: 0xFF11CC33 gives 0x11CC33. The flush brings
// pending drawing into memory first, and rows are stepped by the stride in bytes, since a row may
// be padded beyond its pixels.
uint32_t PixelAt(cairo_surface_t* surface, DuiLib::POINT at) {
  cairo_surface_flush(surface);
  const unsigned char* row = cairo_image_surface_get_data(surface) + at.y * cairo_image_surface_get_stride(surface);
  return reinterpret_cast<const uint32_t*>(row)[at.x] & 0xFFFFFF;
}

TEST(SkinImages, HistoryThumbnailsAndChartIconsShowThroughTheDefaultButtonImages) {
  app_testing::UseProgramSkin();
  const std::filesystem::path thumbnail = platform::PrivateTempFolder() / "thumbnail.png";
  const std::filesystem::path icon = platform::PrivateTempFolder() / "chart_icon.png";
  // Each picture has three different channel values, so swapped channels would fail the test just
  // as a covering image would.
  ASSERT_TRUE(image::SavePngFile(thumbnail, app_testing::SolidSquare(200, 0x11, 0xCC, 0x33)));
  ASSERT_TRUE(image::SavePngFile(icon, app_testing::SolidSquare(20, 0xCC, 0x22, 0x99)));

  app_testing::ControlWindow window("Skin.xml", 1280, 800);
  auto* history_button = window.Find<DuiLib::CContainerUI>("HistoryBtn_0");
  ASSERT_NE(history_button, nullptr);
  auto* common = static_cast<DuiLib::CButtonUI*>(history_button->FindSubControl("CommonButton"));
  ASSERT_NE(common, nullptr);
  // Source and target are both 188 by 116 pixels, so the picture is not scaled, and the source
  // lies inside the 200-pixel square.
  common->SetBkImage("file='" + thumbnail.string() + "' source='2,2,190,118' dest='3,3,191,119'");

  auto* chart_title = window.Find<DuiLib::CContainerUI>("ChartTitle");
  ASSERT_NE(chart_title, nullptr);
  DuiLib::CDialogBuilder builder;
  ASSERT_NE(builder.Create("ChartTabTitleItem.xml", &window.factory, &window.manager, chart_title), nullptr);
  auto* chart_icon = static_cast<DuiLib::CButtonUI*>(window.manager.FindControl("chart_icon"));
  ASSERT_NE(chart_icon, nullptr);
  chart_icon->SetBkImage("file='" + icon.string() + "'");
  // The chart tab was added after the window was built; its icon needs a place before its centre
  // is taken.
  window.manager.UpdateLayout();

  cairo_surface_t* surface = window.manager.RenderToSurface();
  EXPECT_EQ(PixelAt(surface, app_testing::ControlWindow::CentreOf(common)), 0x11CC33u);
  EXPECT_EQ(PixelAt(surface, app_testing::ControlWindow::CentreOf(chart_icon)), 0xCC2299u);
  cairo_surface_destroy(surface);
}

}  // namespace
}  // namespace app
