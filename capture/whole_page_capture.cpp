/*
 * Takes a picture of a whole page by changing the tab for a moment: it measures the page, makes
 * the background transparent, enlarges the layout, captures, and undoes both changes in reverse
 * order. The undo comes before the result is looked at, so it also runs after a failed capture.
 * The PNG is then decoded, tested for blankness and converted to RGB.
 */
#include "capture/whole_page_capture.h"

#include <algorithm>

#include "browser/tab.h"
#include "capture/page_content_size.h"

namespace capture {
namespace {

void SetTransparentBackground(browser::Tab& tab, bool transparent) {
  nlohmann::json params = nlohmann::json::object();
  // Without a colour the command drops the override, which brings back the browser's normal
  // background.
  if (transparent) params["color"] = {{"r", 0}, {"g", 0}, {"b", 0}, {"a", 0}};
  tab.Call("Emulation.setDefaultBackgroundColorOverride", std::move(params));
}

// Lays the page out as a view of width x height would show it; with no
// size, as the browser's own window would.
void SetLayoutSize(browser::Tab& tab, int width, int height) {
  if (width <= 0 || height <= 0) {
    tab.Call("Emulation.clearDeviceMetricsOverride", nlohmann::json::object());
    return;
  }
  // A scale factor of 1 makes one CSS pixel one picture pixel, so the size checked by
  // FitsInPicture is the size drawn.
  tab.Call("Emulation.setDeviceMetricsOverride",
           {{"width", width}, {"height", height}, {"deviceScaleFactor", 1}, {"mobile", false}});
}

}  // namespace

bool FitsInPicture(int width, int height) {
  // The product is taken in 64 bits: 50000 x 50000 is 2,500,000,000, more than a 32-bit int holds.
  return width > 0 && height > 0 && width <= image::kMaxSide && height <= image::kMaxSide &&
         int64_t{width} * height <= image::kMaxPixels;
}

bool IsBlankPicture(const image::Bitmap& picture) {
  const size_t row_bytes = static_cast<size_t>(picture.width()) * picture.channels();
  for (int y = 0; y < picture.height(); ++y) {
    const uint8_t* row = picture.row(y);
    if (std::any_of(row, row + row_bytes, [](uint8_t byte) { return byte != 0; })) return false;
  }
  return true;
}

std::unique_ptr<image::Bitmap> CapturePageBitmap(browser::Tab& tab, DuiLib::SIZE shown_size,
                                                 std::chrono::milliseconds picture_timeout) {
  int width = 0;
  int height = 0;
  // Returning here needs no undo, as the tab has not been changed yet.
  if (!ReadPageContentSize(tab, &width, &height) || !FitsInPicture(width, height)) return nullptr;
  SetTransparentBackground(tab, true);
  SetLayoutSize(tab, width, height);
  std::string error;
  const std::optional<std::string> png =
      tab.CapturePicture(browser::PageArea{0, 0, static_cast<double>(width), static_cast<double>(height)}, &error,
                        picture_timeout);
  SetLayoutSize(tab, shown_size.cx, shown_size.cy);
  SetTransparentBackground(tab, false);
  if (!png) return nullptr;
  std::optional<image::Bitmap> picture = image::DecodeImage(*png);
  // The blank test must come before the conversion: RGB has no alpha, and an undrawn page laid
  // over white would no longer be all zeros.
  if (!picture || picture->empty() || IsBlankPicture(*picture)) return nullptr;
  return std::make_unique<image::Bitmap>(image::ConvertFormat(*picture, image::PixelFormat::kRgb));
}

}  // namespace capture
