#pragma once
// ToolButtonUI ("ToolButton"): a toolbar button that shows a grey copy of
// its background image while disabled.
//
// When it joins its window, the background image text names a file
// (file='x.png'); the button derives the disabled image text (the same
// text naming "x.pngdisabled") and registers a grey copy of the file's
// image under that name in the window's image cache. Disabling shows the
// disabled text, enabling the text it had before the first disabling.
// Without a file key the button keeps its image when disabled; when the
// file cannot be loaded nothing is registered and a disabled button shows
// no background image.
//
// Lives in its window's control tree, which owns it. Window thread only.

#include <cairo.h>

#include <string>
#include <string_view>

#include "app/arrow_button_ui.h"

namespace app {

// The value of the file key of an image text ("file='a.png' source=..."
// gives "a.png"); empty when there is none.
std::string ImageFileOf(std::string_view image_text);

// A new ARGB32 image of the same size whose every pixel is (g, g, g, alpha)
// with g the integer mean of red, green and blue. The caller destroys it.
cairo_surface_t* MakeGreyBitmap(cairo_surface_t* source);

class ToolButtonUI : public ArrowButtonUI {
 public:
  std::string_view GetClass() const override { return "ToolButtonUI"; }
  void* GetInterface(std::string_view name) override;
  void DoInit() override;
  void SetEnabled(bool enable = true) override;

  const std::string& GetDisabledImageText() const { return disabled_image_text_; }

 private:
  void RegisterGreyImage(const std::string& file);

  std::string disabled_image_text_;
  std::string normal_image_text_;
};

}  // namespace app
