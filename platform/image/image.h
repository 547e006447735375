#pragma once
// Bitmaps in memory and their files: decode PNG, JPEG and ICO, crop, resample to
// an exact size, encode PNG and JPEG. Used for milestone pictures,
// thumbnails, site icons, skin images and whole-page pictures.
//
// Pixels are 8-bit, rows top to bottom, channels in R, G, B(, A) order with
// straight (not premultiplied) alpha. Every function is a pure function of
// its arguments and may be called from any thread. Failures are return
// values; corrupt or hostile input never crashes and never throws.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace image {

enum class PixelFormat { kRgb, kRgba };

class Bitmap {
 public:
  Bitmap() = default;
  // A bitmap of the given size with every byte zero (transparent black for
  // RGBA). A size that is not positive, or beyond kMaxPixels, gives an
  // empty bitmap.
  Bitmap(int width, int height, PixelFormat format);

  bool empty() const { return pixels_.empty(); }
  int width() const { return width_; }
  int height() const { return height_; }
  PixelFormat format() const { return format_; }
  int channels() const { return format_ == PixelFormat::kRgba ? 4 : 3; }
  size_t stride() const { return static_cast<size_t>(width_) * channels(); }

  uint8_t* row(int y) { return pixels_.data() + stride() * y; }
  const uint8_t* row(int y) const { return pixels_.data() + stride() * y; }
  uint8_t* data() { return pixels_.data(); }
  const uint8_t* data() const { return pixels_.data(); }
  size_t size_bytes() const { return pixels_.size(); }

  bool operator==(const Bitmap&) const = default;

 private:
  int width_ = 0;
  int height_ = 0;
  PixelFormat format_ = PixelFormat::kRgba;
  std::vector<uint8_t> pixels_;
};

// Largest bitmap made or decoded: a whole-page picture of a long page fits,
// a forged header cannot make us allocate gigabytes.
inline constexpr int64_t kMaxPixels = int64_t{1} << 27;
inline constexpr int kMaxSide = 65535;
// Largest image file read by LoadImageFile.
inline constexpr uintmax_t kMaxFileBytes = uintmax_t{256} << 20;

enum class FileFormat { kUnknown, kPng, kJpeg, kIco };

// The format told by the first bytes.
FileFormat DetectFormat(std::string_view bytes);

// Decodes PNG, JPEG or ICO (chosen by signature). PNG and ICO give RGBA,
// JPEG gives RGB. Of an icon file the largest image is taken (the deepest
// among equals); icon images beyond 1024 pixels a side are refused.
// On failure returns nothing and, when error is given, a one-line reason.
std::optional<Bitmap> DecodeImage(std::string_view bytes, std::string* error = nullptr);
std::optional<Bitmap> LoadImageFile(const std::filesystem::path& path, std::string* error = nullptr);

// The same pixels in another format. RGBA to RGB blends over white, so that
// transparent parts of an icon do not turn black in a JPEG.
Bitmap ConvertFormat(const Bitmap& source, PixelFormat format);

// The part of source inside the rectangle, clipped to the bitmap; empty when
// nothing of the rectangle lies inside it.
Bitmap Crop(const Bitmap& source, int x, int y, int width, int height);

// Source scaled to exactly width x height: area averaging where a side
// shrinks, bilinear where it grows; alpha-weighted so that transparent pixels
// do not bleed their colour. Empty when the size is not positive or too big,
// or source is empty.
Bitmap Resample(const Bitmap& source, int width, int height);

// Encoded file bytes; nothing on failure (an empty bitmap included).
// quality is 1..100 (clamped). JPEG of an RGBA bitmap blends over white.
std::optional<std::string> EncodeJpeg(const Bitmap& bitmap, int quality);
std::optional<std::string> EncodePng(const Bitmap& bitmap);

// Encodes and writes the file (replacing it); false when either step fails.
bool SaveJpegFile(const std::filesystem::path& path, const Bitmap& bitmap, int quality);
bool SavePngFile(const std::filesystem::path& path, const Bitmap& bitmap);

}  // namespace image
