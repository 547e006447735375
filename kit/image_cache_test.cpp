/*
 * Exercises the manager's image lookup and the engine's text measuring without opening a window.
 * The image test builds a small skin, renders it to a cairo surface and reads pixels back, so file
 * decoding, the image cache and background drawing are checked together. The text test passes no
 * cairo context and looks at the rectangle the engine hands back.
 */
#include <gtest/gtest.h>

#include "kit/dialog_builder.h"
#include "kit/paint_manager_ui.h"
#include "kit/render_engine.h"
#include "kit/test_skin.h"
#include "platform/image/image.h"
#include "testing/test_home.h"

namespace DuiLib {
namespace {

using kit_testing::PixelAt;

// Channels of a premultiplied opaque pixel, each within `tolerance` of the colour.
bool Near(uint32_t pixel, uint32_t colour, int tolerance) {
  // The shifts pick blue, green and red in turn; the alpha byte is not compared.
  for (int shift : {0, 8, 16}) {
    int a = static_cast<int>((pixel >> shift) & 0xFF);
    int b = static_cast<int>((colour >> shift) & 0xFF);
    if (std::abs(a - b) > tolerance) return false;
  }
  return true;
}

TEST(ImageCache, TakesAbsolutePathsJpegAndGeneratedImages) {
  testing_support::TestHome home;
  image::Bitmap green(8, 8, image::PixelFormat::kRgb);
  // Byte 1 of an RGB pixel is green, and 200 is the 0xC8 expected below. JPEG is lossy, hence the
  // tolerance of 12 there, while the generated image must match exactly.
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) green.row(y)[x * 3 + 1] = 200;
  }
  const auto jpeg = home.root() / "photo.jpg";
  ASSERT_TRUE(image::SaveJpegFile(jpeg, green, 95));

  CPaintManagerUI manager;
  // A picture the program made itself, registered under a name of its own.
  cairo_surface_t* made = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 4);
  cairo_t* cr = cairo_create(made);
  cairo_set_source_rgb(cr, 1, 0, 1);
  cairo_paint(cr);
  cairo_destroy(cr);
  ASSERT_NE(manager.AddImage("tool.pngdisabled", made, true), nullptr);
  cairo_surface_destroy(made);  // the cache holds its own reference

  // Three controls, each 8 wide, fill x 0 to 7, 8 to 15 and 16 to 23, so sampling at x 4, 12 and
  // 20 lands inside one of them each time.
  const std::string xml = "<HorizontalLayout><Control name='photo' width='8' bkimage='" + jpeg.string() +
                          "'/><Control name='made' width='8' bkimage=\"file='tool.pngdisabled'\"/>"
                          "<Control name='missing' width='8' bkimage='nothing.png'/></HorizontalLayout>";
  CDialogBuilder builder;
  manager.AttachDialog(builder.Create(xml, nullptr, &manager));
  manager.SetClientSize(24, 8);
  cairo_surface_t* surface = manager.RenderToSurface();
  EXPECT_TRUE(Near(PixelAt(surface, 4, 4), 0xFF00C800, 12));
  EXPECT_EQ(PixelAt(surface, 12, 4), 0xFFFF00FFu);
  EXPECT_EQ(PixelAt(surface, 20, 4), 0u);  // a missing image draws nothing
  cairo_surface_destroy(surface);
  EXPECT_EQ(manager.GetImageEx("nothing.png"), nullptr);
  manager.RemoveImage("tool.pngdisabled");
  EXPECT_EQ(manager.GetImage("tool.pngdisabled"), nullptr);
}

TEST(Text, WrapsEllipsisesAndMeasures) {
  CPaintManagerUI manager;
  manager.AddFont(0, "Noto Sans CJK SC", 14, false, false, false, true);
  const std::string text = "衡岚页面分析专家 measures every request of a page";
  SIZE one_line = CRenderEngine::GetTextSize(&manager, text, 0, DT_SINGLELINE);
  EXPECT_GT(one_line.cx, 200);
  RECT narrow{0, 0, 120, 1000};
  // DT_CALCRECT fits the rectangle to the text instead of painting, which is why a null context
  // will do.
  CRenderEngine::DrawText(nullptr, &manager, narrow, text, 0xFF000000, 0, DT_WORDBREAK | DT_CALCRECT);
  EXPECT_LE(RectWidth(narrow), 120);
  EXPECT_GE(RectHeight(narrow), 3 * one_line.cy);
  RECT cut{0, 0, 120, 30};
  CRenderEngine::DrawText(nullptr, &manager, cut, text, 0xFF000000, 0, DT_SINGLELINE | DT_END_ELLIPSIS | DT_CALCRECT);
  EXPECT_LE(RectWidth(cut), 120);
  EXPECT_EQ(RectHeight(cut), one_line.cy);
}

}  // namespace
}  // namespace DuiLib
