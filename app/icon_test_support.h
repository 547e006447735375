#pragma once
// Pictures for the site-icon tests: a solid square and an icon file that
// holds it as an embedded PNG.

#include <cstdint>
#include <string>

#include "platform/image/image.h"

namespace app_testing {

inline image::Bitmap SolidSquare(int side, uint8_t red, uint8_t green, uint8_t blue) {
  image::Bitmap bitmap(side, side, image::PixelFormat::kRgba);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      uint8_t* p = bitmap.row(y) + x * 4;
      p[0] = red, p[1] = green, p[2] = blue, p[3] = 255;
    }
  return bitmap;
}

// An icon file with one entry: the picture (at most 255 pixels a side) as a PNG.
inline std::string IconFileOf(const image::Bitmap& picture) {
  const std::string png = *image::EncodePng(picture);
  std::string out("\0\0\1\0\1\0", 6);
  out += static_cast<char>(picture.width());
  out += static_cast<char>(picture.height());
  out += std::string("\0\0\1\0\x20\0", 6);
  for (uint32_t value : {static_cast<uint32_t>(png.size()), 22u})
    for (int i = 0; i < 4; ++i) out += static_cast<char>(value >> (8 * i));
  return out + png;
}

}  // namespace app_testing
