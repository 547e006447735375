/*
 * Parses image strings and draws colours, borders, pictures and text on a cairo context. An image
 * string is split into key and value pairs, gathered into a TDrawInfo and resolved to a picture by
 * the paint manager; DrawImage then draws it whole or as nine parts through DrawPart. Text drawing
 * and measuring are forwarded to the manager's text renderer. Clips and transforms are undone
 * before returning, but the colour and border calls leave their source and line width set on the
 * context.
 */
#include "kit/render_engine.h"

#include <algorithm>
#include <numbers>

#include "kit/paint_manager_ui.h"
#include "kit/text_renderer.h"
#include "platform/text.h"

namespace DuiLib {
namespace {

// Calls fn(key, value) for each key='value' (or key="value") of the text.
template <class Fn>
void ForEachImageKey(std::string_view text, Fn fn) {
  size_t at = 0;
  while (at < text.size()) {
    // A key is the text up to the next '='. After file='a.png' the scan resumes just behind the
    // closing quote, so the next key still carries the separating space until it is trimmed.
    size_t eq = text.find('=', at);
    if (eq == std::string_view::npos) return;
    std::string_view key = platform::Trim(text.substr(at, eq - at));
    size_t open = eq + 1;
    while (open < text.size() && text[open] == ' ') ++open;
    if (open >= text.size()) return;
    char quote = text[open];
    // An unquoted value ends at the next space, so only a quoted one can contain spaces.
    if (quote != '\'' && quote != '"') {
      size_t end = text.find(' ', open);
      fn(key, text.substr(open, end == std::string_view::npos ? std::string_view::npos : end - open));
      if (end == std::string_view::npos) return;
      at = end + 1;
      continue;
    }
    size_t close = text.find(quote, open + 1);
    // A quote that is never closed drops its pair and ends the scan; pairs already reported stand.
    if (close == std::string_view::npos) return;
    fn(key, text.substr(open + 1, close - open - 1));
    at = close + 1;
  }
}

void DrawPart(cairo_t* cr, cairo_surface_t* surface, const RECT& src, const RECT& dst, bool tiled_x,
              bool tiled_y) {
  // Keeps the divisions below away from a zero source size, and lets nine-slice parts with no
  // width or height drop out.
  if (IsRectEmpty(src) || IsRectEmpty(dst)) return;
  // A surface limited to src makes repeating and edge padding work on this part alone, without
  // pixels from its neighbours.
  cairo_surface_t* part =
      cairo_surface_create_for_rectangle(surface, src.left, src.top, RectWidth(src), RectHeight(src));
  cairo_save(cr);
  cairo_rectangle(cr, dst.left, dst.top, RectWidth(dst), RectHeight(dst));
  cairo_clip(cr);
  // The order matters: moving first puts the part's origin exactly at dst, and the source is set
  // last because cairo fixes a pattern to the transform in force at that moment.
  cairo_translate(cr, dst.left, dst.top);
  // A part 10 wide going to 40 is scaled by 4; a tiled axis stays at 1 and is filled by
  // repetition.
  const double sx = tiled_x ? 1.0 : static_cast<double>(RectWidth(dst)) / RectWidth(src);
  const double sy = tiled_y ? 1.0 : static_cast<double>(RectHeight(dst)) / RectHeight(src);
  cairo_scale(cr, sx, sy);
  cairo_set_source_surface(cr, part, 0, 0);
  cairo_pattern_t* pattern = cairo_get_source(cr);
  // Repeat acts on both axes, but an axis that is not tiled is scaled to fill dst exactly, so no
  // second copy shows there. Padding keeps scaled edges from blending with transparency.
  cairo_pattern_set_extend(pattern, tiled_x || tiled_y ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_PAD);
  cairo_pattern_set_filter(pattern, sx == 1.0 && sy == 1.0 ? CAIRO_FILTER_FAST : CAIRO_FILTER_GOOD);
  cairo_paint(cr);
  cairo_restore(cr);
  cairo_surface_destroy(part);
}

}  // namespace

bool ParseImageString(std::string_view text, TDrawInfo* info) {
  *info = TDrawInfo{};
  text = platform::Trim(text);
  if (text.empty()) return false;
  // Without any '=' the whole trimmed text is the image name.
  if (text.find('=') == std::string_view::npos) {
    info->sImageName = text;
    return true;
  }
  // Each pair simply overwrites its field, so the last of several equal keys wins. DrawImageString
  // depends on this for its modify string. Unknown keys are ignored.
  ForEachImageKey(text, [info](std::string_view key, std::string_view value) {
    if (key == "file" || key == "res") {
      info->sImageName = value;
    } else if (key == "source") {
      info->rcSource = ParseRect(value);
      info->bSource = true;
    } else if (key == "dest") {
      info->rcDest = ParseRect(value);
      info->bDest = true;
    } else if (key == "corner") {
      info->rcCorner = ParseRect(value);
    } else if (key == "fade") {
      // Clamped before narrowing to a byte: 300 becomes 255 instead of wrapping to 44.
      info->uFade = static_cast<BYTE>(std::clamp(platform::ParseIntLikeAtoi(value), 0, 255));
    } else if (key == "hole") {
      info->bHole = ParseBool(value);
    } else if (key == "xtiled") {
      info->bTiledX = ParseBool(value);
    } else if (key == "ytiled") {
      info->bTiledY = ParseBool(value);
    }
  });
  return !info->sImageName.empty();
}

std::string GetImageStringValue(std::string_view text, std::string_view key) {
  std::string result;
  ForEachImageKey(text, [&](std::string_view k, std::string_view value) {
    // Here the first non-empty value wins, unlike ParseImageString, where the last one does.
    if (k == key && result.empty()) result = value;
  });
  return result;
}

void CRenderEngine::SetSourceColor(cairo_t* cr, DWORD color) {
  // 0x80FF0000 gives red 1.0, green and blue 0.0 and alpha 128/255, about one half.
  cairo_set_source_rgba(cr, ((color >> 16) & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0, (color & 0xFF) / 255.0,
                        ((color >> 24) & 0xFF) / 255.0);
}

void CRenderEngine::DrawColor(cairo_t* cr, const RECT& rc, DWORD color) {
  // A colour with zero alpha draws nothing, so 0 serves as "no colour".
  if ((color >> 24) == 0 || IsRectEmpty(rc)) return;
  SetSourceColor(cr, color);
  cairo_rectangle(cr, rc.left, rc.top, RectWidth(rc), RectHeight(rc));
  cairo_fill(cr);
}

void CRenderEngine::DrawGradient(cairo_t* cr, const RECT& rc, DWORD first, DWORD second, bool vertical) {
  if (IsRectEmpty(rc)) return;
  // Only the axis the colours run along matters; the other coordinate can be 0 because a linear
  // gradient is constant across it.
  cairo_pattern_t* pattern = vertical ? cairo_pattern_create_linear(0, rc.top, 0, rc.bottom)
                                      : cairo_pattern_create_linear(rc.left, 0, rc.right, 0);
  for (auto [stop, color] : {std::pair{0.0, first}, std::pair{1.0, second}}) {
    cairo_pattern_add_color_stop_rgba(pattern, stop, ((color >> 16) & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0,
                                      (color & 0xFF) / 255.0, ((color >> 24) & 0xFF) / 255.0);
  }
  cairo_set_source(cr, pattern);
  cairo_rectangle(cr, rc.left, rc.top, RectWidth(rc), RectHeight(rc));
  cairo_fill(cr);
  // The context holds its own reference to the pattern, so this releases only the one created
  // above.
  cairo_pattern_destroy(pattern);
}

void CRenderEngine::DrawRect(cairo_t* cr, const RECT& rc, int size, DWORD color) {
  if ((color >> 24) == 0 || size <= 0 || IsRectEmpty(rc)) return;
  SetSourceColor(cr, color);
  cairo_set_line_width(cr, size);
  // cairo centres a stroke on its path, so the path is moved inwards by half the line. For 0 to
  // 100 and size 2 it runs from 1 to 99, and the line covers 0 to 2 and 98 to 100.
  const double half = size / 2.0;
  cairo_rectangle(cr, rc.left + half, rc.top + half, RectWidth(rc) - size, RectHeight(rc) - size);
  cairo_stroke(cr);
}

void CRenderEngine::DrawRoundRect(cairo_t* cr, const RECT& rc, int size, int width, int height, DWORD color) {
  if ((color >> 24) == 0 || size <= 0 || IsRectEmpty(rc)) return;
  const double half = size / 2.0;
  const double l = rc.left + half, t = rc.top + half, r = rc.right - half, b = rc.bottom - half;
  // width and height are corner diameters, and the smaller result rounds both directions. A 100 by
  // 20 rectangle with size 2 and corners of 30 by 30 has a path 18 high, so the radius is 9.
  const double rx = std::min(width / 2.0, (r - l) / 2), ry = std::min(height / 2.0, (b - t) / 2);
  const double radius = std::max(0.0, std::min(rx, ry));
  // Keeps cairo from joining a previous current point to the first arc. The arcs then run
  // clockwise from the top right, and cairo adds the straight sides between them.
  cairo_new_sub_path(cr);
  cairo_arc(cr, r - radius, t + radius, radius, -std::numbers::pi / 2, 0);
  cairo_arc(cr, r - radius, b - radius, radius, 0, std::numbers::pi / 2);
  cairo_arc(cr, l + radius, b - radius, radius, std::numbers::pi / 2, std::numbers::pi);
  cairo_arc(cr, l + radius, t + radius, radius, std::numbers::pi, 3 * std::numbers::pi / 2);
  cairo_close_path(cr);
  SetSourceColor(cr, color);
  cairo_set_line_width(cr, size);
  cairo_stroke(cr);
}

namespace {

// Limits the corners so that opposite ones never overlap. Left and top are served first: with
// width 10 and both sides 8, left stays 8 and right becomes 2. Negative sizes become 0.
void FitCorners(RECT* corner, int width, int height) {
  width = std::max(0, width);
  height = std::max(0, height);
  corner->left = std::clamp(corner->left, 0, width);
  corner->right = std::clamp(corner->right, 0, width - corner->left);
  corner->top = std::clamp(corner->top, 0, height);
  corner->bottom = std::clamp(corner->bottom, 0, height - corner->top);
}

}  // namespace

void CRenderEngine::DrawImage(cairo_t* cr, const TImageInfo& image, const RECT& rcDest, const RECT& rcPaint,
                              const TDrawInfo& info) {
  RECT visible;
  if (!IntersectRect(&visible, rcDest, rcPaint)) return;
  RECT src = info.bSource ? info.rcSource : RECT{0, 0, image.nX, image.nY};
  if (!IntersectRect(&src, src, RECT{0, 0, image.nX, image.nY})) return;
  // Corners larger than the picture (or the place it goes) are cut to fit,
  // so no part reaches outside either.
  RECT c = info.rcCorner;
  FitCorners(&c, RectWidth(src), RectHeight(src));
  FitCorners(&c, RectWidth(rcDest), RectHeight(rcDest));
  cairo_save(cr);
  cairo_rectangle(cr, visible.left, visible.top, RectWidth(visible), RectHeight(visible));
  cairo_clip(cr);
  // The parts are collected in a group and faded once as a whole. This push must stay paired with
  // the pop below, under the same condition.
  if (info.uFade < 255) cairo_push_group(cr);
  if (c.left == 0 && c.top == 0 && c.right == 0 && c.bottom == 0) {
    DrawPart(cr, image.surface, src, rcDest, info.bTiledX, info.bTiledY);
  } else {
    // Nine parts: the corners keep their size, the edges stretch one way,
    // the middle both ways (or stays empty for a hole).
    const int sx[4] = {src.left, src.left + c.left, src.right - c.right, src.right};
    const int sy[4] = {src.top, src.top + c.top, src.bottom - c.bottom, src.bottom};
    const int dx[4] = {rcDest.left, rcDest.left + c.left, rcDest.right - c.right, rcDest.right};
    const int dy[4] = {rcDest.top, rcDest.top + c.top, rcDest.bottom - c.bottom, rcDest.bottom};
    for (int row = 0; row < 3; ++row) {
      for (int col = 0; col < 3; ++col) {
        if (row == 1 && col == 1 && info.bHole) continue;
        // Tiling applies to the middle part alone; edges are scaled along their length even when
        // tiling is on.
        DrawPart(cr, image.surface, RECT{sx[col], sy[row], sx[col + 1], sy[row + 1]},
                 RECT{dx[col], dy[row], dx[col + 1], dy[row + 1]}, info.bTiledX && row == 1 && col == 1,
                 info.bTiledY && row == 1 && col == 1);
      }
    }
  }
  if (info.uFade < 255) {
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, info.uFade / 255.0);
  }
  cairo_restore(cr);
}

bool CRenderEngine::DrawImageString(cairo_t* cr, CPaintManagerUI* manager, const RECT& rcItem,
                                    const RECT& rcPaint, std::string_view image, std::string_view modify) {
  if (manager == nullptr) return false;
  TDrawInfo info;
  if (!modify.empty()) {
    // The second string's keys win over the first's.
    std::string merged = image.find('=') == std::string_view::npos ? "file='" + std::string(image) + "'"
                                                                     : std::string(image);
    // Appended last so that its values overwrite earlier ones. A bare name had to become a file
    // key first, or it would run into the next key: a.png with fade='128' becomes file='a.png'
    // fade='128'.
    merged += ' ';
    merged += modify;
    if (!ParseImageString(merged, &info)) return false;
  } else if (!ParseImageString(image, &info)) {
    return false;
  }
  const TImageInfo* data = manager->GetImageEx(info.sImageName);
  // The false result lets a caller fall back to something else, as the scroll bar does with a
  // plain colour.
  if (data == nullptr) return false;
  RECT dest = rcItem;
  if (info.bDest) {
    dest = RECT{rcItem.left + info.rcDest.left, rcItem.top + info.rcDest.top, rcItem.left + info.rcDest.right,
                rcItem.top + info.rcDest.bottom};
    // Cut before drawing, so a picture that is too wide is scaled into the remaining space, not
    // cropped. An item from 50 to 150 with dest 0 to 200 ends at 150.
    dest.right = std::min(dest.right, rcItem.right);
    dest.bottom = std::min(dest.bottom, rcItem.bottom);
  }
  DrawImage(cr, *data, dest, rcPaint, info);
  return true;
}

void CRenderEngine::DrawText(cairo_t* cr, CPaintManagerUI* manager, RECT& rc, std::string_view text, DWORD color,
                             int font, UINT style) {
  if (manager == nullptr) return;
  manager->GetTextRenderer().Draw(cr, manager, rc, text, color, font, style, false, nullptr);
}

void CRenderEngine::DrawHtmlText(cairo_t* cr, CPaintManagerUI* manager, RECT& rc, std::string_view text,
                                 DWORD color, std::vector<HtmlLink>* links, int font, UINT style) {
  if (manager == nullptr) return;
  manager->GetTextRenderer().Draw(cr, manager, rc, text, color, font, style, true, links);
}

SIZE CRenderEngine::GetTextSize(CPaintManagerUI* manager, std::string_view text, int font, UINT style) {
  // A large box leaves the text room to take its own size; DT_CALCRECT then replaces rc with the
  // extent, so no cairo context is needed.
  RECT rc{0, 0, 9999, 9999};
  if (manager == nullptr) return SIZE{};
  manager->GetTextRenderer().Draw(nullptr, manager, rc, text, 0xFF000000, font, style | DT_CALCRECT, false,
                                  nullptr);
  return SIZE{RectWidth(rc), RectHeight(rc)};
}

}  // namespace DuiLib
