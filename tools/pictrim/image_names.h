#pragma once
// How the JPEG tool tells an image's type from its name and names its
// result. Only the file name counts, never the folders above it, so a
// result always lies beside its source. Plain functions; any thread.

#include <filesystem>
#include <string>

namespace pictrim {

enum class ImageKind {
  kNoExtension,  // no "." in the file name: skipped without a word
  kJpeg,         // the last extension contains "jpg" or "jpeg", in any case
  kBmp,          // otherwise it contains "bmp"
  kUnsupported,
};

struct ImageType {
  ImageKind kind = ImageKind::kNoExtension;
  std::string extension;  // after the last ".", lower-cased
};

ImageType ClassifyImage(const std::filesystem::path& source);

// "_imagecp" before the first "." of the file name: a.b.jpg gives
// a_imagecp.b.jpg.
std::filesystem::path JpegOutputPath(const std::filesystem::path& source);
// The file name up to its first "." followed by "_imgcp.jpg".
std::filesystem::path BmpOutputPath(const std::filesystem::path& source);
// The result's path by the source's type; empty for other types.
std::filesystem::path OutputPathFor(const std::filesystem::path& source);

}  // namespace pictrim
