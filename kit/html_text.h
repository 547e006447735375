#pragma once
// The markup of the kit's rich text ("showhtml" labels, tree nodes, combo
// items):
//   <b>…</b> bold, <i>…</i> italic, <u>…</u> underline, <c #AARRGGBB>…</c>
//   colour, <a target>…</a> a link, <n> a line break, and an inline image
//   "<i file='a.png' source='l,t,r,b'>" or "<i a.png>".
// Unknown tags are dropped; "&lt;", "&gt;", "&amp;" and "&quot;" stand for
// their characters, so outside text is made safe with EscapeHtmlText.

#include <string>
#include <string_view>
#include <vector>

#include "kit/render_engine.h"

namespace DuiLib {

struct HtmlSpan {
  enum Kind { kBold, kItalic, kUnderline, kColor, kLink } kind;
  size_t begin;  // byte offsets into the plain text
  size_t end;
  DWORD color = 0;
  std::string target;  // links
};

struct HtmlImage {
  size_t offset;  // byte offset of its placeholder character
  TDrawInfo draw;
};

struct HtmlDocument {
  std::string plain;  // images stand as U+FFFC
  std::vector<HtmlSpan> spans;
  std::vector<HtmlImage> images;
};

HtmlDocument ParseHtmlText(std::string_view markup);

// Outside text made safe to put into markup: it shows as written.
std::string EscapeHtmlText(std::string_view text);

}  // namespace DuiLib
