/*
 * Turns plain or HTML text into pango layouts, keeps them in a cache, and measures or paints them.
 * Draw is the way in: it gets a layout from Prepare, then either sets the rectangle to the text's
 * size for DT_CALCRECT or paints the text, its inline images and the places of its links. Offsets
 * into the text are byte offsets, as pango counts them, and its units are divided by PANGO_SCALE
 * to get pixels.
 */
#include "kit/text_renderer.h"

#include <pango/pangocairo.h>

#include <algorithm>

#include "kit/html_text.h"
#include "kit/paint_manager_ui.h"

namespace DuiLib {
namespace {

// When this many layouts are held the whole cache is emptied, not just the oldest entry.
constexpr size_t kCacheLimit = 4096;

// Widens 8 bits to pango's 16 so that both ends fit: 0xFF * 257 is 65535 and 0 stays 0.
guint16 Channel16(DWORD color, int shift) { return static_cast<guint16>(((color >> shift) & 0xFF) * 257); }

void AddColor(PangoAttrList* list, DWORD color, size_t begin, size_t end) {
  PangoAttribute* fg = pango_attr_foreground_new(Channel16(color, 16), Channel16(color, 8), Channel16(color, 0));
  fg->start_index = static_cast<guint>(begin);
  fg->end_index = static_cast<guint>(end);
  pango_attr_list_insert(list, fg);
}

// The range is in bytes with the end excluded. The list takes ownership of the attribute, so
// callers must not free or reuse it.
void AddAttribute(PangoAttrList* list, PangoAttribute* attr, size_t begin, size_t end) {
  attr->start_index = static_cast<guint>(begin);
  attr->end_index = static_cast<guint>(end);
  pango_attr_list_insert(list, attr);
}

// The size an inline image takes: its source part, or the whole image.
SIZE InlineImageSize(CPaintManagerUI* manager, const TDrawInfo& draw) {
  if (draw.bSource) return SIZE{RectWidth(draw.rcSource), RectHeight(draw.rcSource)};
  const TImageInfo* image = manager->GetImageEx(draw.sImageName);
  return image != nullptr ? SIZE{image->nX, image->nY} : SIZE{0, 0};
}

// Finds the line that holds the byte offset and returns its baseline in pixels from the top of the
// layout. If no line holds it, the baseline of the last line is returned.
int LineBaseline(PangoLayout* layout, size_t offset) {
  PangoLayoutIter* iter = pango_layout_get_iter(layout);
  int baseline = 0;
  do {
    PangoLayoutLine* line = pango_layout_iter_get_line_readonly(iter);
    baseline = pango_layout_iter_get_baseline(iter);
    if (static_cast<int>(offset) >= line->start_index && static_cast<int>(offset) < line->start_index + line->length) {
      break;
    }
  } while (pango_layout_iter_next_line(iter));
  pango_layout_iter_free(iter);
  return baseline / PANGO_SCALE;
}

}  // namespace

// A finished layout with what Draw needs beside it. It owns one reference to the layout. images
// and image_sizes run in parallel, so they must be filled in the same order.
struct TextRenderer::Prepared {
  ~Prepared() {
    if (layout != nullptr) g_object_unref(layout);
  }
  PangoLayout* layout = nullptr;
  bool uses_width = false;
  PangoRectangle logical{};
  std::vector<HtmlImage> images;
  std::vector<SIZE> image_sizes;
  std::vector<HtmlSpan> links;
  size_t text_length = 0;
};

TextRenderer::TextRenderer() : context_(pango_font_map_create_context(pango_cairo_font_map_get_default())) {
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
  pango_cairo_context_set_font_options(context_, options);
  cairo_font_options_destroy(options);
}

TextRenderer::~TextRenderer() {
  cache_.clear();
  g_object_unref(context_);
}

// Cached layouts keep the link colour and image sizes they were made with, so a change of either
// shows only after the cache is emptied.
void TextRenderer::Clear() { cache_.clear(); }

// The returned reference belongs to the cache and lasts until the next clearing, which a later
// Prepare may cause, so it must not be kept across calls.
TextRenderer::Prepared& TextRenderer::Prepare(CPaintManagerUI* manager, std::string_view text, int font, int width,
                                              UINT style, bool html) {
  const TFontInfo* info = manager->GetFontInfo(font);
  const bool uses_width = (style & (DT_WORDBREAK | DT_END_ELLIPSIS)) != 0;
  std::string key;
  key.reserve(text.size() + 48);
  // The address of the font's info stands for the font in the key, so an entry is right only while
  // that info stays as it was.
  key += std::to_string(reinterpret_cast<uintptr_t>(info));
  key += '|';
  // DT_CALCRECT is left out so that measuring a text and then painting it share one layout.
  key += std::to_string(style & ~DT_CALCRECT);
  key += '|';
  // Without wrapping or an ellipsis the width has no effect on the layout; -1 lets one entry serve
  // rectangles of any width.
  key += std::to_string(uses_width ? width : -1);
  key += html ? "|h|" : "|p|";
  key += text;
  auto found = cache_.find(key);
  if (found != cache_.end()) return *found->second;
  if (cache_.size() >= kCacheLimit) cache_.clear();

  auto prepared = std::make_unique<Prepared>();
  prepared->uses_width = uses_width;
  PangoLayout* layout = pango_layout_new(context_);
  pango_layout_set_font_description(layout, info->description);
  PangoAttrList* attrs = pango_attr_list_new();
  std::string plain;
  if (html) {
    HtmlDocument doc = ParseHtmlText(text);
    plain = std::move(doc.plain);
    for (const HtmlSpan& span : doc.spans) {
      switch (span.kind) {
        case HtmlSpan::kBold:
          AddAttribute(attrs, pango_attr_weight_new(PANGO_WEIGHT_BOLD), span.begin, span.end);
          break;
        case HtmlSpan::kItalic:
          AddAttribute(attrs, pango_attr_style_new(PANGO_STYLE_ITALIC), span.begin, span.end);
          break;
        case HtmlSpan::kUnderline:
          AddAttribute(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE), span.begin, span.end);
          break;
        case HtmlSpan::kColor:
          AddColor(attrs, span.color, span.begin, span.end);
          break;
        case HtmlSpan::kLink:
          AddColor(attrs, manager->GetDefaultLinkFontColor(), span.begin, span.end);
          prepared->links.push_back(span);
          break;
      }
    }
    for (const HtmlImage& image : doc.images) {
      SIZE size = InlineImageSize(manager, image.draw);
      // The shape stands on the baseline: its top lies one image height above, as y grows
      // downwards. An image 10 high gets y = -10 * PANGO_SCALE.
      PangoRectangle rect{0, -size.cy * PANGO_SCALE, size.cx * PANGO_SCALE, size.cy * PANGO_SCALE};
      AddAttribute(attrs, pango_attr_shape_new(&rect, &rect), image.offset, image.offset + 3);
      prepared->image_sizes.push_back(size);
    }
    prepared->images = std::move(doc.images);
  } else {
    plain = std::string(text);
  }
  if (info->bUnderline) AddAttribute(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE), 0, plain.size());
  pango_layout_set_text(layout, plain.data(), static_cast<int>(plain.size()));
  pango_layout_set_attributes(layout, attrs);
  pango_attr_list_unref(attrs);
  if ((style & DT_SINGLELINE) != 0) pango_layout_set_single_paragraph_mode(layout, TRUE);
  if (uses_width) {
    // Pango reads a width of -1 as no limit, so a rectangle turned inside out is held at 0
    // instead.
    pango_layout_set_width(layout, std::max(0, width) * PANGO_SCALE);
    if ((style & DT_END_ELLIPSIS) != 0) pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
    if ((style & DT_WORDBREAK) != 0) pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    // Alignment works within a set width, so it is left to pango only here; Draw places the other
    // layouts itself.
    pango_layout_set_alignment(layout, (style & DT_CENTER) != 0  ? PANGO_ALIGN_CENTER
                                       : (style & DT_RIGHT) != 0 ? PANGO_ALIGN_RIGHT
                                                                 : PANGO_ALIGN_LEFT);
  }
  pango_layout_get_pixel_extents(layout, nullptr, &prepared->logical);
  prepared->text_length = plain.size();
  prepared->layout = layout;
  // Taken before the move. The object stays where it is on the heap when its unique_ptr moves into
  // the cache, so the reference remains good.
  Prepared& result = *prepared;
  cache_.emplace(std::move(key), std::move(prepared));
  return result;
}

void TextRenderer::Draw(cairo_t* cr, CPaintManagerUI* manager, RECT& rc, std::string_view text, DWORD color,
                        int font, UINT style, bool html, std::vector<HtmlLink>* links) {
  // Cleared before the early returns, so a caller never sees links from a previous text when
  // nothing is painted.
  if (links != nullptr) links->clear();
  if (text.empty()) {
    if ((style & DT_CALCRECT) != 0) rc = RECT{rc.left, rc.top, rc.left, rc.top};
    return;
  }
  Prepared& prepared = Prepare(manager, text, font, RectWidth(rc), style, html);
  const PangoRectangle& logical = prepared.logical;
  if ((style & DT_CALCRECT) != 0) {
    rc = RECT{rc.left, rc.top, rc.left + logical.width, rc.top + logical.height};
    return;
  }
  if (cr == nullptr || (color >> 24) == 0) return;
  int x = rc.left;
  // A layout with a width has already been aligned by pango, and shifting it again would align it
  // twice. Otherwise a text 40 wide in a rectangle 100 wide starts 30 from the left.
  if (!prepared.uses_width) {
    if ((style & DT_CENTER) != 0) {
      x = rc.left + (RectWidth(rc) - logical.width) / 2;
    } else if ((style & DT_RIGHT) != 0) {
      x = rc.right - logical.width;
    }
    x -= logical.x;
  }
  int y = rc.top;
  if ((style & DT_VCENTER) != 0) {
    y = rc.top + (RectHeight(rc) - logical.height) / 2;
  } else if ((style & DT_BOTTOM) != 0) {
    y = rc.bottom - logical.height;
  }
  // The logical rectangle need not start at the layout's origin, so its offset is taken off to
  // bring the visible box to the computed place.
  y -= logical.y;

  cairo_save(cr);
  cairo_rectangle(cr, rc.left, rc.top, RectWidth(rc), RectHeight(rc));
  cairo_clip(cr);
  CRenderEngine::SetSourceColor(cr, color);
  cairo_move_to(cr, x, y);
  pango_cairo_show_layout(cr, prepared.layout);
  for (size_t i = 0; i < prepared.images.size(); ++i) {
    const HtmlImage& image = prepared.images[i];
    const TImageInfo* info = manager->GetImageEx(image.draw.sImageName);
    // The image is looked up again at each painting; if it is gone, its reserved room stays blank.
    if (info == nullptr) continue;
    PangoRectangle pos;
    pango_layout_index_to_pos(prepared.layout, static_cast<int>(image.offset), &pos);
    const SIZE size = prepared.image_sizes[i];
    const int left = x + pos.x / PANGO_SCALE;
    // The bottom of the image rests on the baseline of its line: with a baseline at 20 and a
    // height of 10 it covers rows 10 to 19 from the top of the layout.
    const int top = y + LineBaseline(prepared.layout, image.offset) - size.cy;
    RECT dest{left, top, left + size.cx, top + size.cy};
    CRenderEngine::DrawImage(cr, *info, dest, rc, image.draw);
  }
  cairo_restore(cr);

  if (links != nullptr) {
    for (const HtmlSpan& link : prepared.links) {
      PangoRectangle begin;
      PangoRectangle end;
      pango_layout_index_to_pos(prepared.layout, static_cast<int>(link.begin), &begin);
      pango_layout_index_to_pos(prepared.layout, static_cast<int>(link.end), &end);
      // A link that ends on a later line is given the part on its first line, reaching to the full
      // width of the text.
      int right = end.y == begin.y ? end.x : logical.width * PANGO_SCALE;
      RECT placed{x + begin.x / PANGO_SCALE, y + begin.y / PANGO_SCALE, x + right / PANGO_SCALE,
                  y + (begin.y + begin.height) / PANGO_SCALE};
      links->push_back(HtmlLink{placed, link.target});
    }
  }
}

}  // namespace DuiLib
