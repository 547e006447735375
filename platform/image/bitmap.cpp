/*
 * Creates bitmaps and derives new ones by converting the pixel format or cutting out a rectangle.
 * A bad size or an empty cut gives an empty bitmap rather than an error, so callers test empty().
 */
#include <algorithm>

#include "platform/image/image.h"

namespace image {

Bitmap::Bitmap(int width, int height, PixelFormat format) {
  // The product is taken in 64 bits, so that large sides cannot overflow before the comparison.
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide ||
      int64_t{width} * height > kMaxPixels)
    return;
  width_ = width;
  height_ = height;
  format_ = format;
  pixels_.assign(stride() * height, 0);
}

Bitmap ConvertFormat(const Bitmap& source, PixelFormat format) {
  if (source.format() == format || source.empty()) return source;
  Bitmap result(source.width(), source.height(), format);
  for (int y = 0; y < source.height(); ++y) {
    const uint8_t* in = source.row(y);
    uint8_t* out = result.row(y);
    for (int x = 0; x < source.width(); ++x) {
      if (format == PixelFormat::kRgba) {
        out[0] = in[0], out[1] = in[1], out[2] = in[2], out[3] = 255;
        in += 3, out += 4;
      } else {
        // Blend over white: c*a + 255*(1-a), rounded.
        unsigned alpha = in[3];
        // Adding 127 rounds to the nearest value: colour 100 at alpha 128 gives (12800 + 32385 +
        // 127) / 255 = 177.
        for (int c = 0; c < 3; ++c) out[c] = static_cast<uint8_t>((in[c] * alpha + 255 * (255 - alpha) + 127) / 255);
        in += 4, out += 3;
      }
    }
  }
  return result;
}

Bitmap Crop(const Bitmap& source, int x, int y, int width, int height) {
  // The rectangle is clipped to the source: x = -5 with width 20 keeps columns 0 to 14. In 64 bits
  // x + width cannot overflow.
  int64_t left = std::max<int64_t>(x, 0);
  int64_t top = std::max<int64_t>(y, 0);
  int64_t right = std::min<int64_t>(int64_t{x} + width, source.width());
  int64_t bottom = std::min<int64_t>(int64_t{y} + height, source.height());
  if (source.empty() || right <= left || bottom <= top) return Bitmap();
  Bitmap result(static_cast<int>(right - left), static_cast<int>(bottom - top), source.format());
  const size_t offset = static_cast<size_t>(left) * source.channels();
  for (int row = 0; row < result.height(); ++row)
    std::copy_n(source.row(static_cast<int>(top) + row) + offset, result.stride(), result.row(row));
  return result;
}

}  // namespace image
