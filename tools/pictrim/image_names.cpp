/*
 * Works on the text of the file name alone and never touches the disk. The type is read after the
 * last dot, while results are named at the first dot, so a.b.bmp is a bitmap whose result is
 * a_imgcp.jpg. OutputPathFor joins the two steps.
 */
#include "tools/pictrim/image_names.h"

#include <algorithm>
#include <cctype>

namespace pictrim {

ImageType ClassifyImage(const std::filesystem::path& source) {
  const std::string name = source.filename().string();
  const size_t dot = name.rfind('.');
  ImageType type;
  if (dot == std::string::npos) return type;
  type.extension = name.substr(dot + 1);
  // tolower is undefined for negative values other than EOF, so bytes above 127 pass through
  // unsigned char.
  std::transform(type.extension.begin(), type.extension.end(), type.extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  const auto contains = [&](const char* part) { return type.extension.find(part) != std::string::npos; };
  if (contains("jpg") || contains("jpeg"))
    type.kind = ImageKind::kJpeg;
  else if (contains("bmp"))
    type.kind = ImageKind::kBmp;
  else
    type.kind = ImageKind::kUnsupported;
  return type;
}

std::filesystem::path JpegOutputPath(const std::filesystem::path& source) {
  std::string name = source.filename().string();
  // Without a dot, find gives npos and insert would throw; the minimum puts the suffix at the end
  // instead.
  name.insert(std::min(name.find('.'), name.size()), "_imagecp");
  return source.parent_path() / name;
}

std::filesystem::path BmpOutputPath(const std::filesystem::path& source) {
  const std::string name = source.filename().string();
  return source.parent_path() / (name.substr(0, name.find('.')) + "_imgcp.jpg");
}

std::filesystem::path OutputPathFor(const std::filesystem::path& source) {
  switch (ClassifyImage(source).kind) {
    case ImageKind::kJpeg:
      return JpegOutputPath(source);
    case ImageKind::kBmp:
      return BmpOutputPath(source);
    default:
      return {};
  }
}

}  // namespace pictrim
