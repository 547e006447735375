/*
 * Converts a host bitmap into a Picture that owns its pixels. The bitmap is checked first; then
 * each row is located by its own stride on both sides, and each pixel is premultiplied and packed
 * into one 32-bit word.
 */
#include "outside/plugins/picture_copy.h"

#include <cairo.h>

#include <cstring>

namespace chart {

namespace {

// The row length is compared in long long because the product is formed before the size limit is
// tested and could overflow an int.
bool IsUsable(const ChartBitmap* bitmap) {
  return bitmap != nullptr && bitmap->pixels != nullptr && bitmap->width > 0 && bitmap->height > 0 &&
         (bitmap->channels == 3 || bitmap->channels == 4) &&
         static_cast<long long>(bitmap->stride) >= static_cast<long long>(bitmap->width) * bitmap->channels &&
         bitmap->width <= 8192 && bitmap->height <= 8192;
}

}  // namespace

Picture CopyPicture(const ChartBitmap* bitmap, const char* label, const char* path) {
  Picture picture;
  picture.label = label != nullptr ? label : "";
  picture.path = path != nullptr ? path : "";
  if (!IsUsable(bitmap)) return picture;
  picture.width = bitmap->width;
  picture.height = bitmap->height;
  picture.stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, bitmap->width);
  picture.pixels.resize(static_cast<size_t>(picture.stride) * picture.height);
  for (int y = 0; y < bitmap->height; ++y) {
    const uint8_t* in = bitmap->pixels + static_cast<size_t>(y) * bitmap->stride;
    uint8_t* out_row = picture.pixels.data() + static_cast<size_t>(y) * picture.stride;
    for (int x = 0; x < bitmap->width; ++x, in += bitmap->channels) {
      // Three-channel input counts as opaque. A channel of 200 at alpha 128 becomes 200 * 128 /
      // 255 = 100, rounded down.
      const uint32_t a = bitmap->channels == 4 ? in[3] : 255;
      // cairo wants alpha-premultiplied channels in a native-endian word.
      const uint32_t pixel = a << 24 | (in[0] * a / 255) << 16 | (in[1] * a / 255) << 8 | (in[2] * a / 255);
      std::memcpy(out_row + 4 * x, &pixel, 4);
    }
  }
  return picture;
}

}  // namespace chart
