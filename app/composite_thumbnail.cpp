/*
 * Puts several page pictures together into one PNG file. The number of paths picks a fixed set of
 * rectangles, the canvas is filled with the background colour, and each picture that loads is
 * trimmed, converted to RGB, stretched and copied row by row into its rectangle. A picture that
 * fails is skipped, while a canvas or a save that fails gives an empty path.
 */
#include "app/composite_thumbnail.h"

#include <algorithm>

#include "capture/screenshot_list.h"
#include "platform/image/image.h"

namespace app {
namespace {

constexpr uint8_t kBackground[3] = {108, 119, 140};

// The picture without its 2-pixel border, stretched into rc of the canvas.
void DrawInto(image::Bitmap& canvas, const image::Bitmap& picture, const DuiLib::RECT& rc) {
  const image::Bitmap inner = image::Crop(picture, 2, 2, picture.width() - 2, picture.height() - 2);
  if (inner.empty()) return;
  const image::Bitmap scaled =
      image::Resample(image::ConvertFormat(inner, image::PixelFormat::kRgb), rc.right - rc.left, rc.bottom - rc.top);
  if (scaled.empty()) return;
  for (int y = 0; y < scaled.height(); ++y) {
    // The offset is counted in bytes: a left edge of 97 on the three-channel canvas starts at byte
    // 291 of the row.
    std::copy_n(scaled.row(y), scaled.stride(), canvas.row(rc.top + y) + rc.left * canvas.channels());
  }
}

}  // namespace

std::vector<DuiLib::RECT> ComputeThumbnailLayout(int count) {
  switch (count) {
    case 0:
      return {};
    case 1:
      return {{7, 7, 177, 107}};
    case 2:
      return {{7, 34, 87, 79}, {97, 34, 177, 79}};
    case 3:
      // The single place measures 170 x 100, the others 80 x 45. Here the lower one is centred:
      // (52 + 132) / 2 = 92, half of the canvas width of 184.
      return {{7, 7, 87, 52}, {97, 7, 177, 52}, {52, 62, 132, 107}};
    default:
      if (count < 0) return {};
      return {{7, 7, 87, 52}, {97, 7, 177, 52}, {7, 62, 87, 107}, {97, 62, 177, 107}};
  }
}

std::filesystem::path MakeCompositeThumbnail(const std::vector<std::string>& image_paths,
                                             const std::filesystem::path& folder) {
  if (image_paths.empty() || folder.empty()) return {};
  image::Bitmap canvas(kCompositeWidth, kCompositeHeight, image::PixelFormat::kRgb);
  if (canvas.empty()) return {};
  // Byte i takes colour part i % 3, so byte 4 gets 119.
  for (size_t i = 0; i < canvas.size_bytes(); ++i) canvas.data()[i] = kBackground[i % 3];
  const std::vector<DuiLib::RECT> places = ComputeThumbnailLayout(static_cast<int>(image_paths.size()));
  // Bounded by the places, not the paths: with six paths there are four places, and the last two
  // pictures are not even loaded.
  for (size_t m = 0; m < places.size(); ++m) {
    if (std::optional<image::Bitmap> picture = image::LoadImageFile(image_paths[m])) {
      DrawInto(canvas, *picture, places[m]);
    }
  }
  const std::filesystem::path path = folder / (capture::MakeGuidText() + ".png");
  if (!image::SavePngFile(path, canvas)) return {};
  return path;
}

}  // namespace app
