// The layout builder and the control tree under synthetic input, with the
// program's real skin folder (its images, their nine-part drawing, the
// layouts it includes). The input is a layout, a zero byte, then events of
// five bytes each (kind, x, y, key, wheel direction) handed to the built
// window, which is laid out and painted off screen after each.
#include <cairo.h>

#include <algorithm>
#include <cstring>

#include "fuzz/fuzz_support.h"
#include "kit/dialog_builder.h"
#include "kit/paint_manager_ui.h"

namespace {

constexpr int kWindowSize = 200;
constexpr size_t kMostEvents = 64;

DuiLib::InputEvent EventFrom(const uint8_t* bytes) {
  DuiLib::InputEvent event;
  event.kind =
      static_cast<DuiLib::InputKind>(bytes[0] % (static_cast<int>(DuiLib::InputKind::ContextMenu) + 1));
  event.point = DuiLib::POINT{bytes[1] % kWindowSize, bytes[2] % kWindowSize};
  event.keyCode = bytes[3];
  event.character = bytes[3];
  event.wheelDelta = (bytes[4] & 1) ? 120 : -120;
  return event;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input = fuzz_support::AsText(data, size);
  size_t end = input.find('\0');
  std::string_view layout = input.substr(0, end);
  if (layout.empty() || layout.front() != '<') return 0;  // only inline layouts, never a file name
  static const bool skin_folder_set = [] {
    DuiLib::CPaintManagerUI::SetResourcePath(SKIN_FOLDER);
    return true;
  }();
  (void)skin_folder_set;
  DuiLib::CPaintManagerUI manager;
  DuiLib::CDialogBuilder builder;
  DuiLib::CControlUI* root = builder.Create(layout, nullptr, &manager);
  if (root == nullptr) return 0;
  manager.AttachDialog(root);
  manager.SetClientSize(kWindowSize, kWindowSize);
  cairo_surface_destroy(manager.RenderToSurface());
  std::string_view events = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
  for (size_t i = 0; i + 5 <= events.size() && i / 5 < kMostEvents; i += 5) {
    manager.HandleInput(EventFrom(reinterpret_cast<const uint8_t*>(events.data() + i)));
    cairo_surface_destroy(manager.RenderToSurface());
  }
  return 0;
}
