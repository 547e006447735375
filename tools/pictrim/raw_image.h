#pragma once
// A whole decoded picture, as the JPEG tool reads a bitmap's bytes:
// 8-bit samples, rows top to bottom, one grey channel or R, G, B.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pictrim {

struct RawImage {
  int width = 0;
  int height = 0;
  int components = 0;  // 1 grey, 3 RGB
  std::vector<uint8_t> pixels;

  size_t stride() const { return static_cast<size_t>(width) * components; }
  uint8_t* row(int y) { return pixels.data() + stride() * y; }
  const uint8_t* row(int y) const { return pixels.data() + stride() * y; }
};

// Largest image either decoder accepts, so that a forged header cannot make
// the tool allocate gigabytes.
inline constexpr int64_t kMaxImagePixels = int64_t{1} << 27;

}  // namespace pictrim
