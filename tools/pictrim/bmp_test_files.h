#pragma once
// Bitmap files built byte by byte for the JPEG tool's tests.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace pictrim::test_files {

using Rgb = std::array<uint8_t, 3>;

struct BmpLayout {
  int width = 0;
  int height = 0;  // negative: stored top-down
  int bits = 24;
  uint32_t compression = 0;
  std::vector<Rgb> palette;  // 8-bit only; its size is written as the colours used
};

inline BmpLayout Layout(int width, int height, int bits = 24, std::vector<Rgb> palette = {},
                        uint32_t compression = 0) {
  BmpLayout layout;
  layout.width = width;
  layout.height = height;
  layout.bits = bits;
  layout.compression = compression;
  layout.palette = std::move(palette);
  return layout;
}

inline void PutU32(std::string& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(value >> (8 * i)));
}
inline void PutU16(std::string& out, uint16_t value) {
  out.push_back(static_cast<char>(value));
  out.push_back(static_cast<char>(value >> 8));
}

// `sample(x, y)` gives the pixel at column x of visual row y (0 = top): the
// palette index in its first byte for 8 bits, else the colour.
inline std::string MakeBmp(const BmpLayout& layout, const std::function<Rgb(int x, int y)>& sample) {
  const int rows = layout.height < 0 ? -layout.height : layout.height;
  const size_t stride = (static_cast<size_t>(layout.width) * (layout.bits / 8) + 3) & ~size_t{3};
  const uint32_t offset = 14 + 40 + static_cast<uint32_t>(layout.palette.size() * 4);
  std::string out = "BM";
  PutU32(out, offset + static_cast<uint32_t>(stride * rows));
  PutU32(out, 0);
  PutU32(out, offset);
  PutU32(out, 40);
  PutU32(out, static_cast<uint32_t>(layout.width));
  PutU32(out, static_cast<uint32_t>(layout.height));
  PutU16(out, 1);
  PutU16(out, static_cast<uint16_t>(layout.bits));
  PutU32(out, layout.compression);
  PutU32(out, static_cast<uint32_t>(stride * rows));
  PutU32(out, 2835);
  PutU32(out, 2835);
  PutU32(out, static_cast<uint32_t>(layout.palette.size()));
  PutU32(out, 0);
  for (const Rgb& entry : layout.palette) out += {char(entry[2]), char(entry[1]), char(entry[0]), 0};
  for (int stored = 0; stored < rows; ++stored) {
    const int y = layout.height < 0 ? stored : rows - 1 - stored;
    std::string row;
    for (int x = 0; x < layout.width; ++x) {
      const Rgb pixel = sample(x, y);
      if (layout.bits == 8)
        row.push_back(static_cast<char>(pixel[0]));
      else if (layout.bits == 24)
        row += {char(pixel[2]), char(pixel[1]), char(pixel[0])};
      else
        row += {char(pixel[2]), char(pixel[1]), char(pixel[0]), char(255)};
    }
    row.resize(layout.bits == 32 ? row.size() : stride, '\0');
    out += row;
  }
  return out;
}

}  // namespace pictrim::test_files
