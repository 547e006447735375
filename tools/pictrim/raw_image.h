#pragma once
// Decoded pixels as the JPEG tool hands them from a decoder to the encoder:
// 8-bit samples, rows top to bottom, one grey channel or R, G, B.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pictrim {

struct RawImage {
  int width = 0;
  int height = 0;
  int components = 0;  // 1 grey, 3 RGB (or B, G, R when bgr)
  std::vector<uint8_t> pixels;
  // Rows that lie in another buffer, which outlives the image: the top row
  // and the distance from one row to the next (negative for rows stored
  // bottom-up). Set when pixels is empty.
  const uint8_t* borrowed_top = nullptr;
  ptrdiff_t borrowed_step = 0;
  bool bgr = false;

  size_t stride() const { return static_cast<size_t>(width) * components; }
  uint8_t* row(int y) { return pixels.data() + stride() * y; }
  const uint8_t* row(int y) const {
    return borrowed_top != nullptr ? borrowed_top + borrowed_step * y : pixels.data() + stride() * y;
  }
};

// Largest image either decoder accepts, so that a forged header cannot make
// the tool allocate gigabytes.
inline constexpr int64_t kMaxImagePixels = int64_t{1} << 27;

}  // namespace pictrim
