// PNG through libpng's simplified interface, which keeps libpng's longjmp
// error handling inside libpng: nothing unwinds through our frames.
#include <png.h>

#include <cstring>

#include "platform/image/codecs.h"

namespace image {

std::optional<Bitmap> DecodePng(std::string_view bytes, std::string* error) {
  png_image info;
  std::memset(&info, 0, sizeof info);
  info.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&info, bytes.data(), bytes.size())) {
    SetError(error, std::string("PNG: ") + info.message);
    return std::nullopt;
  }
  // Clamping before the cast keeps a huge unsigned width from turning into a negative int, while a
  // side past kMaxSide still arrives as past it.
  Bitmap bitmap(static_cast<int>(std::min<png_uint_32>(info.width, kMaxSide + 1)),
                static_cast<int>(std::min<png_uint_32>(info.height, kMaxSide + 1)), PixelFormat::kRgba);
  if (bitmap.empty()) {
    // The read has begun but will not be finished on this path, so libpng's own state has to be
    // released here.
    png_image_free(&info);
    SetError(error, "PNG: image too large");
    return std::nullopt;
  }
  info.format = PNG_FORMAT_RGBA;
  // libpng counts the row stride in components, which are single bytes in PNG_FORMAT_RGBA.
  if (!png_image_finish_read(&info, nullptr, bitmap.data(), static_cast<png_int_32>(bitmap.stride()), nullptr)) {
    SetError(error, std::string("PNG: ") + info.message);
    png_image_free(&info);
    return std::nullopt;
  }
  return bitmap;
}

std::optional<std::string> EncodePng(const Bitmap& bitmap) {
  if (bitmap.empty()) return std::nullopt;
  png_image info;
  std::memset(&info, 0, sizeof info);
  info.version = PNG_IMAGE_VERSION;
  info.width = bitmap.width();
  info.height = bitmap.height();
  info.format = bitmap.format() == PixelFormat::kRgba ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  const auto stride = static_cast<png_int_32>(bitmap.stride());
  png_alloc_size_t size = 0;
  // With a null buffer libpng writes nothing and stores the size it needs in size; the second call
  // then fills a buffer of that size.
  if (!png_image_write_to_memory(&info, nullptr, &size, 0, bitmap.data(), stride, nullptr)) return std::nullopt;
  std::string bytes(size, '\0');
  if (!png_image_write_to_memory(&info, bytes.data(), &size, 0, bitmap.data(), stride, nullptr))
    return std::nullopt;
  // The second call sets size to the bytes it really wrote.
  bytes.resize(size);
  return bytes;
}

}  // namespace image
