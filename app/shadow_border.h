#pragma once
// CShadowBorder: the drop shadow of a ShadowWnd, a window of its own that
// lies directly beneath its window, 10 pixels larger on every side. It is
// layered (per-pixel alpha where a compositor runs) and lets every click
// through; it paints the skin's "Shadow.xml" at its full size.
//
// Without a compositor a window cannot be translucent: the shadow is then
// painted over white and its middle is cut out of the window's shape, so
// that it can never hide the window it belongs to.
//
// Owned by its ShadowWnd. Window thread only.

#include <string>
#include <string_view>

#include "kit/window_impl_base.h"

namespace app {

class CShadowBorder : public DuiLib::WindowImplBase {
 public:
  // The styles the shadow window is made with. GTK picks a window's visual
  // and input shape when the window is made, so layered and click-through
  // are given at creation rather than added afterwards.
  static constexpr DuiLib::DWORD kStyle = DuiLib::WS_POPUP | DuiLib::WS_BORDER | DuiLib::WS_SYSMENU |
                                          DuiLib::WS_DLGFRAME | DuiLib::WS_CLIPSIBLINGS | DuiLib::WS_CLIPCHILDREN;
  static constexpr DuiLib::DWORD kExStyle =
      DuiLib::WS_EX_TOOLWINDOW | DuiLib::WS_EX_LAYERED | DuiLib::WS_EX_TRANSPARENT;
  // How far the shadow reaches beyond its window on every side.
  static constexpr int kMargin = 10;

  // Lays the shadow layout out at the window's full size and repaints it;
  // with no layout nothing is painted.
  void PaintShadow();
  // Restacks the shadow directly beneath `window`.
  void StackBeneath(DuiLib::CWindowWnd& window);

 protected:
  std::string_view GetWindowClassName() const override { return "Shadow"; }
  std::string GetSkinFolder() override { return "UI\\"; }
  std::string GetSkinFile() override { return "Shadow.xml"; }
  DuiLib::UILIB_RESOURCETYPE GetResourceType() const override { return DuiLib::UILIB_ZIP; }
  std::string GetZIPFileName() const override { return "gray.zip"; }
  DuiLib::LRESULT HandleMessage(DuiLib::UINT msg, DuiLib::WPARAM wParam, DuiLib::LPARAM lParam) override;
  void OnPaint(cairo_t* cr, const DuiLib::RECT& rcPaint) override;

 private:
  void CutOutMiddle();
};

}  // namespace app
