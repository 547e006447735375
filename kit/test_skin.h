#pragma once
// Helpers for the kit's tests (header only, so that the library does not
// carry them): a small skin written into a zip archive, PNG fixtures drawn
// with cairo, and pixel reads of rendered surfaces.

#include <cairo.h>
#include <zip.h>

#include <filesystem>
#include <map>
#include <string>

namespace kit_testing {

// Writes the files into a new zip archive at path; false on any failure.
inline bool WriteZip(const std::filesystem::path& path, const std::map<std::string, std::string>& files) {
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (archive == nullptr) return false;
  for (const auto& [name, bytes] : files) {
    zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
    if (source == nullptr || zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE) < 0) {
      zip_source_free(source);
      zip_discard(archive);
      return false;
    }
  }
  return zip_close(archive) == 0;
}

inline cairo_status_t AppendBytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

inline std::string SurfaceToPng(cairo_surface_t* surface) {
  std::string bytes;
  cairo_surface_write_to_png_stream(surface, &AppendBytes, &bytes);
  return bytes;
}

// A PNG of width x height whose columns left of `split` are `left` and the
// others `right` (colours 0xAARRGGBB, opaque).
inline std::string TwoColourPng(int width, int height, int split, uint32_t left, uint32_t right) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(surface);
  auto fill = [cr](double x0, double x1, double h, uint32_t c) {
    cairo_set_source_rgb(cr, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0);
    cairo_rectangle(cr, x0, 0, x1 - x0, h);
    cairo_fill(cr);
  };
  fill(0, split, height, left);
  fill(split, width, height, right);
  cairo_destroy(cr);
  std::string png = SurfaceToPng(surface);
  cairo_surface_destroy(surface);
  return png;
}

// The pixel at (x, y) as 0xAARRGGBB (premultiplied, as cairo keeps it).
inline uint32_t PixelAt(cairo_surface_t* surface, int x, int y) {
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  return *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4);
}

// How many pixels of the rectangle differ from `background`.
inline int CountPixelsOtherThan(cairo_surface_t* surface, int left, int top, int right, int bottom,
                                uint32_t background) {
  int count = 0;
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      if (PixelAt(surface, x, y) != background) ++count;
    }
  }
  return count;
}

}  // namespace kit_testing
