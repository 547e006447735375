/*
 * Runs CopyPicture on tiny hand-written bitmaps and compares whole pixel words. The cases cover
 * padded rows, premultiplied alpha, opaque RGB and inputs that must yield no pixels.
 */
#include "outside/plugins/picture_copy.h"

#include <gtest/gtest.h>

#include <cstring>

namespace chart {
namespace {

// Reads the word back with memcpy, as the copy wrote it, so the comparison does not depend on byte
// order or alignment.
uint32_t PixelAt(const Picture& picture, int x, int y) {
  uint32_t pixel;
  std::memcpy(&pixel, picture.pixels.data() + y * picture.stride + 4 * x, 4);
  return pixel;
}

TEST(PictureCopyTest, RowsAreReadAtTheirStrideAndAlphaIsPremultiplied) {
  // 2 x 2, RGBA, with two bytes of padding after each row.
  const uint8_t pixels[] = {255, 0, 0,   255, 0,  255, 0,  128, 0xEE, 0xEE,  //
                            0,   0, 255, 0,   10, 20,  30, 255, 0xEE, 0xEE};
  // The stride of 10 is 2 pixels of 4 bytes plus 2 padding bytes; reading the padding as pixels
  // would spoil the second row.
  const ChartBitmap bitmap{2, 2, 10, 4, pixels};
  const Picture picture = CopyPicture(&bitmap, "首屏截图：650 ms", "/tmp/a.jpg");
  EXPECT_EQ(picture.label, "首屏截图：650 ms");
  EXPECT_EQ(picture.path, "/tmp/a.jpg");
  ASSERT_EQ(picture.width, 2);
  ASSERT_EQ(picture.height, 2);
  EXPECT_EQ(PixelAt(picture, 0, 0), 0xFFFF0000u);
  // Alpha 128 is 0x80, and green becomes 255 * 128 / 255 = 128, also 0x80.
  EXPECT_EQ(PixelAt(picture, 1, 0), 0x80008000u) << "green at half alpha";
  // The source is blue with alpha 0, and premultiplying clears the colour too.
  EXPECT_EQ(PixelAt(picture, 0, 1), 0x00000000u) << "transparent";
  EXPECT_EQ(PixelAt(picture, 1, 1), 0xFF0A141Eu);
}

TEST(PictureCopyTest, RgbIsOpaqueAndMalformedBitmapsGiveNoPixels) {
  const uint8_t rgb[] = {1, 2, 3, 4, 5, 6};
  const ChartBitmap opaque{2, 1, 6, 3, rgb};
  EXPECT_EQ(PixelAt(CopyPicture(&opaque, nullptr, nullptr), 1, 0), 0xFF040506u);

  const ChartBitmap malformed[] = {
      {2, 1, 5, 3, rgb},      // rows shorter than their pixels
      {2, 1, 6, 2, rgb},      // no such channel count
      {0, 1, 6, 3, rgb},      // empty
      {2, 1, 6, 3, nullptr},  // no pixels
  };
  // Each entry breaks one condition, and the label must survive all the same.
  for (const ChartBitmap& bitmap : malformed) {
    const Picture picture = CopyPicture(&bitmap, "开始渲染：1 ms", "");
    EXPECT_TRUE(picture.pixels.empty());
    EXPECT_EQ(picture.label, "开始渲染：1 ms");
  }
  EXPECT_TRUE(CopyPicture(nullptr, "x", "y").pixels.empty());
}

}  // namespace
}  // namespace chart
