#include "capture/custom_header.h"

#include "outside/hook/http_hook.h"

namespace capture {
namespace {

void AppendUtf8(char32_t c, std::string* out) {
  if (c < 0x80) {
    out->push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (c >> 6)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (c >> 12)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (c >> 18)));
    out->push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

}  // namespace

void CCustomHeader::SetHeaderText(std::wstring_view text) {
  std::string narrow;
  for (wchar_t c : text) {
    char32_t code = static_cast<char32_t>(c);
    // Not a character: a lone surrogate or beyond Unicode.
    if ((code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) code = 0xFFFD;
    AppendUtf8(code, &narrow);
  }
  header_text_ = std::move(narrow);
}

void ApplyCustomHeader(CCustomHeader& header) {
  CancleModHttpHeader();
  std::string text;
  header.GetHeaderText(&text);
  int mode = header.GetModifyMode();
  if (header.GetApplyIndex() > 0 && !text.empty() && (mode == 1 || mode == 2)) {
    SetModHttpHeader(text.c_str(), mode);
  }
  if (header.GetApplyIndex() == 1) header.SetApplyIndex(0);
}

}  // namespace capture
