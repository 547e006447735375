// Windows icon files: a directory of images, each either an embedded PNG or
// a device-independent bitmap (colour rows bottom up, then a 1-bit
// transparency mask). Every offset and size is checked against the bytes
// before it is read.
#include <algorithm>
#include <cstring>

#include "platform/image/codecs.h"

namespace image {
namespace {

// Icons are small; a larger claim is a forged header.
constexpr int kMaxIconSide = 1024;
constexpr size_t kDirectoryHeaderBytes = 6;
constexpr size_t kDirectoryEntryBytes = 16;
constexpr size_t kBitmapHeaderBytes = 40;

uint16_t Read16(std::string_view bytes, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8);
}

uint32_t Read32(std::string_view bytes, size_t at) {
  return uint32_t{Read16(bytes, at)} | uint32_t{Read16(bytes, at + 2)} << 16;
}

struct Entry {
  int side;  // the larger of the directory's width and height (0 means 256)
  int bits;
  std::string_view data;
};

std::vector<Entry> ReadDirectory(std::string_view bytes) {
  std::vector<Entry> entries;
  const size_t count = Read16(bytes, 4);
  for (size_t i = 0; i < count; ++i) {
    const size_t at = kDirectoryHeaderBytes + i * kDirectoryEntryBytes;
    if (at + kDirectoryEntryBytes > bytes.size()) break;
    const int width = static_cast<uint8_t>(bytes[at]) == 0 ? 256 : static_cast<uint8_t>(bytes[at]);
    const int height = static_cast<uint8_t>(bytes[at + 1]) == 0 ? 256 : static_cast<uint8_t>(bytes[at + 1]);
    const uint32_t size = Read32(bytes, at + 8);
    const uint32_t offset = Read32(bytes, at + 12);
    if (offset >= bytes.size() || size > bytes.size() - offset) continue;
    entries.push_back({std::max(width, height), Read16(bytes, at + 6), bytes.substr(offset, size)});
  }
  return entries;
}

// The colour of pixel x of a row of a palette bitmap.
uint32_t PaletteIndex(const uint8_t* row, int x, int bits) {
  const int per_byte = 8 / bits;
  const int shift = (per_byte - 1 - x % per_byte) * bits;
  return (row[x / per_byte] >> shift) & ((1u << bits) - 1);
}

std::optional<Bitmap> DecodeIconBitmap(std::string_view dib, std::string* error) {
  if (dib.size() < kBitmapHeaderBytes) return SetError(error, "ICO: bitmap header cut"), std::nullopt;
  const uint32_t header_size = Read32(dib, 0);
  const auto width = static_cast<int32_t>(Read32(dib, 4));
  const auto doubled_height = static_cast<int32_t>(Read32(dib, 8));
  const int bits = Read16(dib, 14);
  const uint32_t compression = Read32(dib, 16);
  uint32_t colours = Read32(dib, 32);
  // The height counts the colour rows and the mask rows.
  const int height = doubled_height / 2;
  if (header_size < kBitmapHeaderBytes || header_size > dib.size() || width <= 0 || height <= 0 ||
      width > kMaxIconSide || height > kMaxIconSide) {
    return SetError(error, "ICO: bad bitmap size"), std::nullopt;
  }
  if (compression != 0 || (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)) {
    return SetError(error, "ICO: unsupported bitmap kind"), std::nullopt;
  }
  if (bits <= 8) {
    if (colours == 0 || colours > (1u << bits)) colours = 1u << bits;
  } else {
    colours = 0;
  }
  const size_t palette_at = header_size;
  const size_t pixels_at = palette_at + size_t{colours} * 4;
  const size_t stride = (static_cast<size_t>(width) * bits + 31) / 32 * 4;
  const size_t mask_stride = (static_cast<size_t>(width) + 31) / 32 * 4;
  const size_t mask_at = pixels_at + stride * height;
  if (mask_at > dib.size()) return SetError(error, "ICO: bitmap cut"), std::nullopt;
  const bool has_mask = mask_at + mask_stride * height <= dib.size();

  const auto* base = reinterpret_cast<const uint8_t*>(dib.data());
  // An index past a short palette takes its first colour.
  auto palette_entry = [&](const uint8_t* row, int x) {
    const uint32_t index = PaletteIndex(row, x, bits);
    return palette_at + (index < colours ? index : 0) * 4;
  };
  Bitmap bitmap(width, height, PixelFormat::kRgba);
  bool any_alpha = false;
  for (int y = 0; y < height; ++y) {
    const uint8_t* in = base + pixels_at + stride * (height - 1 - y);
    uint8_t* out = bitmap.row(y);
    for (int x = 0; x < width; ++x, out += 4) {
      const uint8_t* bgr = bits == 32 ? in + x * 4 : bits == 24 ? in + x * 3 : base + palette_entry(in, x);
      out[0] = bgr[2], out[1] = bgr[1], out[2] = bgr[0];
      out[3] = bits == 32 ? bgr[3] : 255;
      any_alpha = any_alpha || (bits == 32 && bgr[3] != 0);
    }
  }
  // A 32-bit bitmap with an alpha channel carries its own transparency;
  // otherwise the mask tells which pixels are clear.
  if (has_mask && !any_alpha) {
    for (int y = 0; y < height; ++y) {
      const uint8_t* mask = base + mask_at + mask_stride * (height - 1 - y);
      uint8_t* out = bitmap.row(y);
      for (int x = 0; x < width; ++x) out[x * 4 + 3] = (mask[x / 8] >> (7 - x % 8)) & 1 ? 0 : 255;
    }
  }
  return bitmap;
}

std::optional<Bitmap> DecodeEntry(const Entry& entry, std::string* error) {
  if (DetectFormat(entry.data) == FileFormat::kPng) {
    auto bitmap = DecodePng(entry.data, error);
    if (bitmap && (bitmap->width() > kMaxIconSide || bitmap->height() > kMaxIconSide)) {
      return SetError(error, "ICO: image too large"), std::nullopt;
    }
    return bitmap;
  }
  return DecodeIconBitmap(entry.data, error);
}

}  // namespace

bool LooksLikeIco(std::string_view bytes) {
  return bytes.size() >= kDirectoryHeaderBytes && Read16(bytes, 0) == 0 && Read16(bytes, 2) == 1 &&
         Read16(bytes, 4) > 0;
}

std::optional<Bitmap> DecodeIco(std::string_view bytes, std::string* error) {
  if (!LooksLikeIco(bytes)) return SetError(error, "ICO: not an icon file"), std::nullopt;
  std::vector<Entry> entries = ReadDirectory(bytes);
  // The largest, deepest image first; a damaged one gives way to the next.
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    return a.side != b.side ? a.side > b.side : a.bits > b.bits;
  });
  std::string reason = "ICO: no image inside";
  for (const Entry& entry : entries) {
    if (auto bitmap = DecodeEntry(entry, &reason)) return bitmap;
  }
  SetError(error, reason);
  return std::nullopt;
}

}  // namespace image
