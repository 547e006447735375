#include "tools/pictrim/bmp_reader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace pictrim {
namespace {

constexpr size_t kFileHeaderSize = 14;
constexpr size_t kInfoHeaderSize = 40;

uint32_t ReadU32(std::string_view bytes, size_t at) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + at;
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}
uint16_t ReadU16(std::string_view bytes, size_t at) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + at;
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}

struct Header {
  uint32_t pixel_offset;
  uint32_t info_size;
  int32_t width;
  int32_t height;  // negative: rows stored top-down
  uint16_t bits;
  uint32_t compression;
  uint32_t colours_used;
};

bool Fail(std::string* error, const char* reason) {
  if (error) *error = reason;
  return false;
}

bool ReadHeader(std::string_view bytes, Header& header, std::string* error) {
  if (bytes.size() < kFileHeaderSize + kInfoHeaderSize || bytes.substr(0, 2) != "BM")
    return Fail(error, "not a bitmap file");
  header.pixel_offset = ReadU32(bytes, 10);
  header.info_size = ReadU32(bytes, 14);
  header.width = static_cast<int32_t>(ReadU32(bytes, 18));
  header.height = static_cast<int32_t>(ReadU32(bytes, 22));
  header.bits = ReadU16(bytes, 28);
  header.compression = ReadU32(bytes, 30);
  header.colours_used = ReadU32(bytes, 46);
  if (header.info_size < kInfoHeaderSize || header.info_size > bytes.size() - kFileHeaderSize)
    return Fail(error, "damaged bitmap header");
  if (header.bits != 8 && header.bits != 24) return Fail(error, "only 8-bit and 24-bit bitmaps are read");
  if (header.compression != 0) return Fail(error, "compressed bitmaps are not read");
  if (header.width <= 0 || header.height == 0 || header.height == INT32_MIN)
    return Fail(error, "damaged bitmap size");
  if (int64_t{header.width} * std::abs(int64_t{header.height}) > kMaxImagePixels)
    return Fail(error, "bitmap too large");
  return true;
}

// A full palette of 256 entries, 4 bytes each: 8-bit pixels start no
// earlier than where it would end after the two headers.
constexpr size_t kFirstPaletteImagePixel = kFileHeaderSize + kInfoHeaderSize + 256 * 4;

// How many palette entries the file holds.
size_t PaletteEntries(const Header& header) { return header.colours_used == 0 ? 256 : header.colours_used; }

// The palette follows the information header and ends where the pixels
// start at the latest; its place is checked, so that a damaged file is
// refused rather than read as pixels.
bool CheckPalette(std::string_view bytes, const Header& header, std::string* error) {
  const size_t start = kFileHeaderSize + header.info_size;
  const size_t count = PaletteEntries(header);
  // The pixel offset is the file's word, not a fact: it may lie beyond the end.
  const size_t end = std::min<size_t>(header.pixel_offset, bytes.size());
  if (count > 256 || start + count * 4 > end) return Fail(error, "damaged bitmap palette");
  if (header.pixel_offset < kFirstPaletteImagePixel) return Fail(error, "short bitmap palette");
  return true;
}

// The colours of the 256 indices as R, G, B; an index beyond the entries
// the file holds is black.
struct Palette {
  std::array<uint8_t, 256 * 3> rgb{};
  size_t count = 0;

  // Entry i is the grey (i, i, i) for every entry the file holds: the
  // indices are the grey levels themselves.
  bool IsGreyRamp() const {
    for (size_t i = 0; i < count; ++i)
      if (rgb[3 * i] != i || rgb[3 * i + 1] != i || rgb[3 * i + 2] != i) return false;
    return true;
  }
};

// Entries are stored B, G, R and a fourth byte, where CheckPalette found
// them.
Palette ReadPalette(std::string_view bytes, const Header& header) {
  Palette palette;
  palette.count = PaletteEntries(header);
  const auto* entry =
      reinterpret_cast<const unsigned char*>(bytes.data()) + kFileHeaderSize + header.info_size;
  for (size_t i = 0; i < palette.count; ++i, entry += 4) {
    palette.rgb[3 * i] = entry[2];
    palette.rgb[3 * i + 1] = entry[1];
    palette.rgb[3 * i + 2] = entry[0];
  }
  return palette;
}

// One row of palette indices as R, G, B.
void ExpandPaletteRow(const unsigned char* in, uint8_t* out, int width, const Palette& palette) {
  for (int x = 0; x < width; ++x, out += 3) std::memcpy(out, &palette.rgb[3 * size_t{in[x]}], 3);
}

// One row of B, G, R pixels as R, G, B.
void SwapRedAndBlue(const unsigned char* in, uint8_t* out, int width) {
  for (int x = 0; x < width; ++x, in += 3, out += 3) {
    out[0] = in[2];
    out[1] = in[1];
    out[2] = in[0];
  }
}

std::optional<RawImage> ReadPixels(std::string_view bytes, std::string* error, bool in_place) {
  Header header{};
  if (!ReadHeader(bytes, header, error)) return std::nullopt;
  if (header.bits == 8 && !CheckPalette(bytes, header, error)) return std::nullopt;

  const int height = std::abs(header.height);
  const size_t stored_row = (static_cast<size_t>(header.width) * (header.bits / 8) + 3) & ~size_t{3};
  if (header.pixel_offset > bytes.size() ||
      (bytes.size() - header.pixel_offset) / stored_row < size_t(height)) {
    Fail(error, "bitmap pixels cut short");
    return std::nullopt;
  }

  // An 8-bit picture in colour is written out through its palette; in
  // grey, its indices are its pixels, as a 24-bit picture's are.
  const Palette palette = header.bits == 8 ? ReadPalette(bytes, header) : Palette{};
  const bool colour_palette = header.bits == 8 && !palette.IsGreyRamp();
  RawImage image;
  image.width = header.width;
  image.height = height;
  image.components = header.bits == 8 && !colour_palette ? 1 : 3;
  const auto* pixels = reinterpret_cast<const unsigned char*>(bytes.data()) + header.pixel_offset;
  if (in_place && !colour_palette) {
    image.bgr = header.bits == 24;
    image.borrowed_top = pixels + (header.height > 0 ? stored_row * (height - 1) : 0);
    image.borrowed_step = header.height > 0 ? -static_cast<ptrdiff_t>(stored_row) : static_cast<ptrdiff_t>(stored_row);
    return image;
  }
  image.pixels.resize(image.stride() * height);
  for (int y = 0; y < height; ++y) {
    const int stored = header.height > 0 ? height - 1 - y : y;
    const unsigned char* in = pixels + stored_row * stored;
    if (header.bits == 24)
      SwapRedAndBlue(in, image.row(y), header.width);
    else if (colour_palette)
      ExpandPaletteRow(in, image.row(y), header.width, palette);
    else
      std::memcpy(image.row(y), in, static_cast<size_t>(header.width));
  }
  return image;
}

}  // namespace

std::optional<RawImage> ReadBmp(std::string_view bytes, std::string* error) {
  return ReadPixels(bytes, error, /*in_place=*/false);
}

std::optional<RawImage> ReadBmpInPlace(std::string_view bytes, std::string* error) {
  return ReadPixels(bytes, error, /*in_place=*/true);
}

}  // namespace pictrim
