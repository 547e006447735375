#include "kit/image_decoder.h"

#include <cstring>

namespace DuiLib {
namespace {

struct ByteReader {
  const std::string* bytes;
  size_t at;
};

cairo_status_t ReadBytes(void* closure, unsigned char* data, unsigned int length) {
  auto* reader = static_cast<ByteReader*>(closure);
  if (reader->at + length > reader->bytes->size()) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(data, reader->bytes->data() + reader->at, length);
  reader->at += length;
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

cairo_surface_t* DecodeImageBytes(const std::string& bytes, bool* has_alpha) {
  static const unsigned char kPngSignature[] = {0x89, 'P', 'N', 'G'};
  if (bytes.size() < 8 || std::memcmp(bytes.data(), kPngSignature, 4) != 0) return nullptr;
  ByteReader reader{&bytes, 0};
  cairo_surface_t* surface = cairo_image_surface_create_from_png_stream(&ReadBytes, &reader);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  if (has_alpha != nullptr) *has_alpha = cairo_image_surface_get_format(surface) == CAIRO_FORMAT_ARGB32;
  return surface;
}

}  // namespace DuiLib
