/*
 * Gives a tool button a grey picture to show while it is disabled. DoInit takes the file name out
 * of the background image text, builds a second text with a suffix on that name, and registers a
 * grey copy of the image under the suffixed name. SetEnabled then switches between the two texts.
 */
#include "app/tool_button_ui.h"

#include <cstdint>

#include "kit/paint_manager_ui.h"

namespace app {
namespace {

constexpr std::string_view kFileKey = "file='";
constexpr std::string_view kDisabledSuffix = "disabled";

}  // namespace

// For "file='a.png' dest='0,0,9,9'" the result is "a.png"; a missing key or closing quote gives an
// empty string, at which DoInit stops.
std::string ImageFileOf(std::string_view image_text) {
  const size_t key = image_text.find(kFileKey);
  if (key == std::string_view::npos) return {};
  const size_t start = key + kFileKey.size();
  const size_t end = image_text.find('\'', start);
  if (end == std::string_view::npos) return {};
  return std::string(image_text.substr(start, end - start));
}

cairo_surface_t* MakeGreyBitmap(cairo_surface_t* source) {
  // Cairo needs this flush before pixels are read directly, and the mark_dirty below after they
  // are written.
  cairo_surface_flush(source);
  const int width = cairo_image_surface_get_width(source);
  const int height = cairo_image_surface_get_height(source);
  cairo_surface_t* grey = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  const unsigned char* from = cairo_image_surface_get_data(source);
  unsigned char* to = cairo_image_surface_get_data(grey);
  const int from_stride = cairo_image_surface_get_stride(source);
  const int to_stride = cairo_image_surface_get_stride(grey);
  if (from == nullptr || to == nullptr) return grey;
  for (int y = 0; y < height; ++y) {
    const auto* in = reinterpret_cast<const uint32_t*>(from + y * from_stride);
    auto* out = reinterpret_cast<uint32_t*>(to + y * to_stride);
    for (int x = 0; x < width; ++x) {
      const uint32_t p = in[x];
      // Premultiplied channels average to a premultiplied grey, so the
      // alpha stays as it was.
      const uint32_t g = (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)) / 3;
      // For p = 0x80402010 the mean is (64 + 32 + 16) / 3 = 37, or 0x25, which gives 0x80252525.
      out[x] = (p & 0xFF000000u) | (g << 16) | (g << 8) | g;
    }
  }
  cairo_surface_mark_dirty(grey);
  return grey;
}

void* ToolButtonUI::GetInterface(std::string_view name) {
  if (name == "ToolButton") return this;
  return ArrowButtonUI::GetInterface(name);
}

void ToolButtonUI::DoInit() {
  ArrowButtonUI::DoInit();
  if (GetBkImage().empty() || manager_ == nullptr) return;
  const std::string file = ImageFileOf(GetBkImage());
  if (file.empty()) return;
  disabled_image_text_ = GetBkImage();
  const size_t key = disabled_image_text_.find(kFileKey);
  // The suffix goes in before the closing quote, so "file='a.png'" becomes "file='a.pngdisabled'",
  // the same name that RegisterGreyImage adds.
  disabled_image_text_.insert(key + kFileKey.size() + file.size(), kDisabledSuffix);
  RegisterGreyImage(file);
}

void ToolButtonUI::RegisterGreyImage(const std::string& file) {
  const DuiLib::TImageInfo* image = manager_->GetImageEx(file);
  if (image == nullptr || image->surface == nullptr) return;
  cairo_surface_t* grey = MakeGreyBitmap(image->surface);
  manager_->AddImage(file + std::string(kDisabledSuffix), grey, image->bAlpha);
  cairo_surface_destroy(grey);
}

void ToolButtonUI::SetEnabled(bool enable) {
  if (!enable) {
    // Saved at the first disabling only: on a second one in a row the background may already be
    // the grey text, which would then be kept as the normal one.
    if (normal_image_text_.empty()) normal_image_text_ = GetBkImage();
    if (!disabled_image_text_.empty()) SetBkImage(disabled_image_text_);
  } else if (!normal_image_text_.empty()) {
    SetBkImage(normal_image_text_);
  }
  ArrowButtonUI::SetEnabled(enable);
}

}  // namespace app
