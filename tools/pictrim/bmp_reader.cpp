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

// `headers`: the file's first 54 bytes, or nothing when it has fewer.
bool ReadHeader(std::string_view headers, uint64_t file_size, Header& header, std::string* error) {
  if (headers.size() < kFileHeaderSize + kInfoHeaderSize || headers.substr(0, 2) != "BM")
    return Fail(error, "not a bitmap file");
  header.pixel_offset = ReadU32(headers, 10);
  header.info_size = ReadU32(headers, 14);
  header.width = static_cast<int32_t>(ReadU32(headers, 18));
  header.height = static_cast<int32_t>(ReadU32(headers, 22));
  header.bits = ReadU16(headers, 28);
  header.compression = ReadU32(headers, 30);
  header.colours_used = ReadU32(headers, 46);
  if (header.info_size < kInfoHeaderSize || header.info_size > file_size - kFileHeaderSize)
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

// How many palette entries the file holds, and where.
size_t PaletteEntries(const Header& header) { return header.colours_used == 0 ? 256 : header.colours_used; }
uint64_t PaletteStart(const Header& header) { return kFileHeaderSize + uint64_t{header.info_size}; }

// The palette follows the information header and ends where the pixels
// start at the latest; its place is checked, so that a damaged file is
// refused rather than read as pixels.
bool CheckPalette(const Header& header, uint64_t file_size, std::string* error) {
  const size_t count = PaletteEntries(header);
  // The pixel offset is the file's word, not a fact: it may lie beyond the end.
  const uint64_t end = std::min<uint64_t>(header.pixel_offset, file_size);
  if (count > 256 || PaletteStart(header) + count * 4 > end) return Fail(error, "damaged bitmap palette");
  if (header.pixel_offset < kFirstPaletteImagePixel) return Fail(error, "short bitmap palette");
  return true;
}

// The colours of the 256 indices as R, G, B from the entries the file
// holds, stored B, G, R and a fourth byte; an index beyond them is black.
std::array<uint8_t, 256 * 3> PaletteColours(const uint8_t* entry, size_t count) {
  std::array<uint8_t, 256 * 3> rgb{};
  for (size_t i = 0; i < count; ++i, entry += 4) {
    rgb[3 * i] = entry[2];
    rgb[3 * i + 1] = entry[1];
    rgb[3 * i + 2] = entry[0];
  }
  return rgb;
}

// Entry i is the grey (i, i, i) for every entry the file holds: the
// indices are the grey levels themselves.
bool IsGreyRamp(const std::array<uint8_t, 256 * 3>& rgb, size_t count) {
  for (size_t i = 0; i < count; ++i)
    if (rgb[3 * i] != i || rgb[3 * i + 1] != i || rgb[3 * i + 2] != i) return false;
  return true;
}

// One row of palette indices as R, G, B.
void ExpandPaletteRow(const uint8_t* in, uint8_t* out, int width, const std::array<uint8_t, 256 * 3>& rgb) {
  for (int x = 0; x < width; ++x, out += 3) std::memcpy(out, &rgb[3 * size_t{in[x]}], 3);
}

// One row of B, G, R pixels as R, G, B.
void SwapRedAndBlue(const uint8_t* in, uint8_t* out, int width) {
  for (int x = 0; x < width; ++x, in += 3, out += 3) {
    out[0] = in[2];
    out[1] = in[1];
    out[2] = in[0];
  }
}

// The rows read from the file at a time: enough to make each read worth
// its call, few enough to stay in the nearer caches.
constexpr size_t kBandBytes = 64 * 1024;

}  // namespace

std::optional<BmpRowReader> BmpRowReader::Open(ReadAt read_at, uint64_t size, std::string* error) {
  std::array<uint8_t, kFileHeaderSize + kInfoHeaderSize> first{};
  const bool complete = size >= first.size() && read_at(0, first.size(), first.data());
  const std::string_view headers =
      complete ? std::string_view(reinterpret_cast<const char*>(first.data()), first.size()) : "";
  Header header{};
  if (!ReadHeader(headers, size, header, error)) return std::nullopt;

  BmpRowReader reader;
  if (header.bits == 8) {
    if (!CheckPalette(header, size, error)) return std::nullopt;
    const size_t count = PaletteEntries(header);
    std::array<uint8_t, 256 * 4> entries{};
    if (!read_at(PaletteStart(header), count * 4, entries.data())) {
      Fail(error, "damaged bitmap palette");
      return std::nullopt;
    }
    // An 8-bit picture in colour is handed on through its palette; in
    // grey, its indices are its pixels, as a 24-bit picture's are.
    reader.palette_rgb_ = PaletteColours(entries.data(), count);
    reader.colour_palette_ = !IsGreyRamp(reader.palette_rgb_, count);
  }

  const int height = std::abs(header.height);
  const size_t stored_row = (static_cast<size_t>(header.width) * (header.bits / 8) + 3) & ~size_t{3};
  if (header.pixel_offset > size || (size - header.pixel_offset) / stored_row < uint64_t(height)) {
    Fail(error, "bitmap pixels cut short");
    return std::nullopt;
  }
  reader.read_at_ = std::move(read_at);
  reader.width_ = header.width;
  reader.height_ = height;
  reader.bits_ = header.bits;
  reader.bottom_up_ = header.height > 0;
  reader.pixel_offset_ = header.pixel_offset;
  reader.stored_row_ = stored_row;
  reader.band_.resize(std::clamp<size_t>(kBandBytes / stored_row, 1, size_t(height)) * stored_row);
  if (reader.colour_palette_) reader.expanded_row_.resize(size_t{3} * header.width);
  return reader;
}

const uint8_t* BmpRowReader::NextRow() {
  if (next_row_ >= height_) return nullptr;
  const int stored = bottom_up_ ? height_ - 1 - next_row_ : next_row_;
  if (stored < band_first_ || stored >= band_first_ + band_rows_) {
    const int rows = static_cast<int>(band_.size() / stored_row_);
    const int first = bottom_up_ ? std::max(0, stored - rows + 1) : stored;
    if (!ReadBand(first, bottom_up_ ? stored - first + 1 : std::min(rows, height_ - stored))) return nullptr;
  }
  ++next_row_;
  const uint8_t* row = band_.data() + size_t(stored - band_first_) * stored_row_;
  if (!colour_palette_) return row;
  ExpandPaletteRow(row, expanded_row_.data(), width_, palette_rgb_);
  return expanded_row_.data();
}

bool BmpRowReader::ReadBand(int first_stored_row, int rows) {
  band_rows_ = 0;
  if (!read_at_(pixel_offset_ + uint64_t(first_stored_row) * stored_row_, size_t(rows) * stored_row_,
                band_.data()))
    return false;
  band_first_ = first_stored_row;
  band_rows_ = rows;
  return true;
}

std::optional<RawImage> ReadBmp(std::string_view bytes, std::string* error) {
  const auto read_at = [bytes](uint64_t offset, size_t length, uint8_t* into) {
    if (offset > bytes.size() || length > bytes.size() - offset) return false;
    std::memcpy(into, bytes.data() + offset, length);
    return true;
  };
  std::optional<BmpRowReader> reader = BmpRowReader::Open(read_at, bytes.size(), error);
  if (!reader) return std::nullopt;
  RawImage image;
  image.width = reader->width();
  image.height = reader->height();
  image.components = reader->components();
  image.pixels.resize(image.stride() * image.height);
  for (int y = 0; y < image.height; ++y) {
    const uint8_t* row = reader->NextRow();
    if (!row) return std::nullopt;
    if (reader->bgr())
      SwapRedAndBlue(row, image.row(y), image.width);
    else
      std::memcpy(image.row(y), row, image.stride());
  }
  return image;
}

}  // namespace pictrim
