#pragma once
// Drawing primitives of the kit on cairo: colours, borders, image strings
// and text. Image strings are either a bare file name or a list of keys:
//   file='a.png' source='l,t,r,b' dest='l,t,r,b' corner='l,t,r,b' fade='255' hole='false'
//   xtiled='false' ytiled='false'
// source is the part of the image to draw (default the whole image), dest
// the place relative to the control's rectangle (default all of it), corner
// the borders kept unstretched (nine-slice), fade the opacity.
// Window thread only (the text cache belongs to the paint manager).

#include <cairo.h>

#include <string>
#include <string_view>
#include <vector>

#include "kit/ui_types.h"

namespace DuiLib {

class CPaintManagerUI;
struct TImageInfo;

struct TDrawInfo {
  std::string sImageName;
  bool bSource = false;
  RECT rcSource;
  bool bDest = false;
  RECT rcDest;
  RECT rcCorner;
  BYTE uFade = 255;
  bool bHole = false;
  bool bTiledX = false;
  bool bTiledY = false;
};

// Reads an image string; false when it names no file.
bool ParseImageString(std::string_view text, TDrawInfo* info);
// The value of one key of an image string ("file" of "file='a.png' ..."),
// or empty when the key is absent.
std::string GetImageStringValue(std::string_view text, std::string_view key);

// A link of markup text, placed where it was drawn.
struct HtmlLink {
  RECT rc;
  std::string target;
};

class CRenderEngine {
 public:
  static void DrawColor(cairo_t* cr, const RECT& rc, DWORD color);
  static void DrawGradient(cairo_t* cr, const RECT& rc, DWORD first, DWORD second, bool vertical);
  static void DrawRect(cairo_t* cr, const RECT& rc, int size, DWORD color);
  static void DrawRoundRect(cairo_t* cr, const RECT& rc, int size, int width, int height, DWORD color);
  // Draws an image string into rcItem, clipped to rcPaint; `modify` is a
  // second image string whose keys replace those of the first.
  static bool DrawImageString(cairo_t* cr, CPaintManagerUI* manager, const RECT& rcItem, const RECT& rcPaint,
                              std::string_view image, std::string_view modify = {});
  static void DrawImage(cairo_t* cr, const TImageInfo& image, const RECT& rcDest, const RECT& rcPaint,
                        const TDrawInfo& info);
  // Plain text in rc with DT_* style flags. With DT_CALCRECT nothing is
  // drawn and rc becomes the text's extent from its top-left corner.
  static void DrawText(cairo_t* cr, CPaintManagerUI* manager, RECT& rc, std::string_view text, DWORD color,
                       int font, UINT style);
  // Markup text (see html_text.h); links, when asked for, receive the
  // rectangles the links were drawn at.
  static void DrawHtmlText(cairo_t* cr, CPaintManagerUI* manager, RECT& rc, std::string_view text, DWORD color,
                           std::vector<HtmlLink>* links, int font, UINT style);
  static SIZE GetTextSize(CPaintManagerUI* manager, std::string_view text, int font, UINT style);
  // Sets cr's source colour from 0xAARRGGBB.
  static void SetSourceColor(cairo_t* cr, DWORD color);
};

}  // namespace DuiLib
