#pragma once
// Uncompressed Windows bitmaps ("BM" files) of 8 bits per pixel with a
// palette, or 24 bits per pixel, stored bottom-up or top-down. Any thread.
// The resolution a bitmap states is not read.
//
// A bitmap becomes R, G, B rows, or one grey channel for an 8-bit image
// whose palette is the grey ramp (entry i is (i, i, i) for every entry the
// file holds), whose indices are then its grey levels. Any other 8-bit
// image is read through its palette (an index beyond the entries the file
// holds is black). Refused, with a one-line reason: another depth,
// compressed pixels, a damaged header, a palette that does not lie between
// the headers and the pixels, 8-bit pixels that start before byte 1078
// (where a full palette of 256 entries after the 54 bytes of headers ends),
// or pixel rows beyond the end of the file.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/pictrim/raw_image.h"

namespace pictrim {

// The pixels of a bitmap file's bytes, R, G, B or grey; nothing, and the
// reason in *error, for a bitmap that is refused.
std::optional<RawImage> ReadBmp(std::string_view bytes, std::string* error);

// A bitmap's rows, top row first, read from its file a band at a time as
// an encoder takes them: only the headers, the palette and one band of rows
// are ever in memory, so a large picture never needs its whole size.
class BmpRowReader {
 public:
  // Copies `length` bytes at `offset` of the file into `into`; false when
  // they cannot be read (the file was cut short meanwhile).
  using ReadAt = std::function<bool(uint64_t offset, size_t length, uint8_t* into)>;

  // Reads the headers and the palette of a file of `size` bytes; nothing,
  // and the reason in *error, for a bitmap that is refused.
  static std::optional<BmpRowReader> Open(ReadAt read_at, uint64_t size, std::string* error);

  int width() const { return width_; }
  int height() const { return height_; }
  int components() const { return colour_palette_ || bits_ == 24 ? 3 : 1; }
  // The rows are B, G, R rather than R, G, B (a 24-bit bitmap's, as stored).
  bool bgr() const { return bits_ == 24; }

  // The next row, from the top; null when the file cannot be read there.
  const uint8_t* NextRow();

 private:
  BmpRowReader() = default;
  bool ReadBand(int first_stored_row, int rows);

  ReadAt read_at_;
  int width_ = 0;
  int height_ = 0;
  int bits_ = 24;
  bool bottom_up_ = true;
  uint64_t pixel_offset_ = 0;
  size_t stored_row_ = 0;  // bytes, with the padding to four
  bool colour_palette_ = false;
  std::array<uint8_t, 256 * 3> palette_rgb_{};
  int next_row_ = 0;
  // Stored rows [band_first_, band_first_ + band_rows_) of the file.
  std::vector<uint8_t> band_;
  int band_first_ = 0;
  int band_rows_ = 0;
  std::vector<uint8_t> expanded_row_;  // a row through the palette
};

}  // namespace pictrim
