/*
 * Decodes image bytes into a bitmap and repacks its rows as the 32-bit premultiplied pixels cairo
 * draws from. On success the caller owns the surface and must destroy it; on failure it gets null
 * and *has_alpha stays unwritten.
 */
#include "kit/image_decoder.h"

#include "platform/image/image.h"

namespace DuiLib {

cairo_surface_t* DecodeImageBytes(const std::string& bytes, bool* has_alpha) {
  std::optional<image::Bitmap> bitmap = image::DecodeImage(bytes);
  if (!bitmap || bitmap->empty()) return nullptr;
  const bool alpha = bitmap->format() == image::PixelFormat::kRgba;
  const int width = bitmap->width();
  const int height = bitmap->height();
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  // cairo reports failure through an error surface rather than a null pointer, so the status has
  // to be asked for.
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  // cairo wants a flush before its pixels are touched directly and a mark_dirty afterwards, or it
  // may go on using stale contents.
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const int channels = bitmap->channels();
  for (int y = 0; y < height; ++y) {
    const uint8_t* in = bitmap->row(y);
    auto* out = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
    if (!alpha) {
      // Opaque: premultiplying by 255 keeps every colour as it is.
      for (int x = 0; x < width; ++x, in += channels)
        out[x] = 0xff000000u | uint32_t{in[0]} << 16 | uint32_t{in[1]} << 8 | in[2];
      continue;
    }
    for (int x = 0; x < width; ++x, in += channels) {
      // cairo keeps colour premultiplied by alpha.
      const uint32_t a = in[3];
      // Adding 127 rounds to the nearest value: 200 at alpha 128 gives (25600 + 127) / 255 = 100.
      const uint32_t r = (in[0] * a + 127) / 255;
      const uint32_t g = (in[1] * a + 127) / 255;
      const uint32_t b = (in[2] * a + 127) / 255;
      out[x] = (a << 24) | (r << 16) | (g << 8) | b;
    }
  }
  cairo_surface_mark_dirty(surface);
  if (has_alpha != nullptr) *has_alpha = alpha;
  return surface;
}

}  // namespace DuiLib
