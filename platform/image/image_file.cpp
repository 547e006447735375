/*
 * Picks a decoder from the leading bytes of an image and moves encoded images between memory and
 * disk. Loading reads the file into one string and passes it to DecodeImage, so the content
 * decides the format and the extension plays no part. Saving encodes in memory first and turns to
 * the path only when there are bytes to write.
 */
#include <fstream>

#include "platform/atomic_file.h"
#include "platform/image/codecs.h"

namespace image {

FileFormat DetectFormat(std::string_view bytes) {
  if (bytes.starts_with("\x89PNG\r\n\x1a\n")) return FileFormat::kPng;
  // The start-of-image marker and the first byte of the marker after it.
  if (bytes.starts_with("\xff\xd8\xff")) return FileFormat::kJpeg;
  if (LooksLikeIco(bytes)) return FileFormat::kIco;
  return FileFormat::kUnknown;
}

std::optional<Bitmap> DecodeImage(std::string_view bytes, std::string* error) {
  switch (DetectFormat(bytes)) {
    case FileFormat::kPng:
      return DecodePng(bytes, error);
    case FileFormat::kJpeg:
      return DecodeJpeg(bytes, error);
    case FileFormat::kIco:
      return DecodeIco(bytes, error);
    case FileFormat::kUnknown:
      break;
  }
  SetError(error, "not a PNG, JPEG or ICO image");
  return std::nullopt;
}

std::optional<Bitmap> LoadImageFile(const std::filesystem::path& path, std::string* error) {
  std::error_code failure;
  const uintmax_t size = std::filesystem::file_size(path, failure);
  if (failure) {
    SetError(error, path.string() + ": " + failure.message());
    return std::nullopt;
  }
  if (size > kMaxFileBytes) {
    SetError(error, path.string() + ": file too large");
    return std::nullopt;
  }
  std::ifstream file(path, std::ios::binary);
  // The size was bounded before this allocation. If the file has shrunk since it was measured, the
  // read comes up short and fails.
  std::string bytes(size, '\0');
  if (!file.read(bytes.data(), static_cast<std::streamsize>(size))) {
    SetError(error, path.string() + ": cannot be read");
    return std::nullopt;
  }
  return DecodeImage(bytes, error);
}

bool SaveJpegFile(const std::filesystem::path& path, const Bitmap& bitmap, int quality) {
  auto bytes = EncodeJpeg(bitmap, quality);
  return bytes && platform::ReplaceFileAtomically(path, *bytes);
}

bool SavePngFile(const std::filesystem::path& path, const Bitmap& bitmap) {
  auto bytes = EncodePng(bitmap);
  return bytes && platform::ReplaceFileAtomically(path, *bytes);
}

}  // namespace image
