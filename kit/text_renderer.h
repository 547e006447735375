#pragma once
// Text on cairo through pango, with the fonts of a paint manager. Layouts
// are kept in a cache keyed by font, flags, width and text, since a window
// paints the same texts again and again. One per paint manager; window
// thread only.

#include <cairo.h>

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "kit/render_engine.h"

typedef struct _PangoContext PangoContext;

namespace DuiLib {

class CPaintManagerUI;

class TextRenderer {
 public:
  TextRenderer();
  ~TextRenderer();
  TextRenderer(const TextRenderer&) = delete;
  TextRenderer& operator=(const TextRenderer&) = delete;

  // Draws text (markup when `html`) into rc; with DT_CALCRECT only measures,
  // and rc becomes the text's extent. Links receive their rectangles.
  void Draw(cairo_t* cr, CPaintManagerUI* manager, RECT& rc, std::string_view text, DWORD color, int font,
            UINT style, bool html, std::vector<HtmlLink>* links);
  void Clear();

 private:
  struct Prepared;
  Prepared& Prepare(CPaintManagerUI* manager, std::string_view text, int font, int width, UINT style, bool html);

  PangoContext* context_;
  std::unordered_map<std::string, std::unique_ptr<Prepared>> cache_;
};

}  // namespace DuiLib
