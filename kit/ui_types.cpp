/*
 * Rectangle arithmetic, the parsers for layout attribute values and the event clock. The parsers
 * report no errors: unusable text yields a number, colour or false like any other. Pixel values
 * all pass through ParseMeasure, which keeps them in the range the layouts rely on.
 */
#include "kit/ui_types.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "platform/text.h"

namespace DuiLib {

bool IntersectRect(RECT* out, const RECT& a, const RECT& b) {
  // The result is built apart from *out, so out may point to a or b. Rectangles that only touch,
  // such as 0..10 and 10..20, give left 10 and right 10, which counts as empty.
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
         std::min(a.bottom, b.bottom)};
  if (IsRectEmpty(r)) {
    *out = RECT{};
    return false;
  }
  *out = r;
  return true;
}

RECT UnionRect(const RECT& a, const RECT& b) {
  if (IsRectEmpty(a)) return b;
  if (IsRectEmpty(b)) return a;
  return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
              std::max(a.bottom, b.bottom)};
}

RECT OffsetRect(RECT rc, int dx, int dy) {
  rc.left += dx;
  rc.right += dx;
  rc.top += dy;
  rc.bottom += dy;
  return rc;
}

namespace {

// Reads up to `count` comma-separated measures.
void ParseNumbers(std::string_view text, int* values, int count) {
  for (int i = 0; i < count; ++i) {
    values[i] = ParseMeasure(text);
    size_t comma = text.find(',');
    if (comma == std::string_view::npos) {
      // Fills the rest so that no caller reads an unset value: "4,8" read as four numbers gives 4,
      // 8, 0, 0.
      for (int j = i + 1; j < count; ++j) values[j] = 0;
      return;
    }
    text.remove_prefix(comma + 1);
  }
}

}  // namespace

int ParseMeasure(std::string_view text) {
  return std::clamp(platform::ParseIntLikeAtoi(text), -kMaxMeasure, kMaxMeasure);
}

RECT ParseRect(std::string_view text) {
  int v[4];
  ParseNumbers(text, v, 4);
  return RECT{v[0], v[1], v[2], v[3]};
}

SIZE ParseSize(std::string_view text) {
  int v[2];
  ParseNumbers(text, v, 2);
  return SIZE{v[0], v[1]};
}

DWORD ParseColor(std::string_view text) {
  text = platform::Trim(text);
  if (!text.empty() && text[0] == '#') {
    text.remove_prefix(1);
  } else if (text.size() > 1 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
  }
  std::string digits(text.substr(0, 8));
  DWORD value = static_cast<DWORD>(std::strtoul(digits.c_str(), nullptr, 16));
  // Only a length of exactly six gets full alpha: "#FF8000" becomes 0xFFFF8000, while eight digits
  // keep their own.
  if (digits.size() == 6) value |= 0xFF000000u;
  return value;
}

bool ParseBool(std::string_view text) { return platform::EqualsIgnoringCase(platform::Trim(text), "true"); }

DWORD GetTickCount() {
  auto now = std::chrono::steady_clock::now().time_since_epoch();
  // The cast keeps the low 32 bits, so the count wraps after about 49.7 days; unsigned subtraction
  // of two stamps still gives the right gap across one wrap.
  return static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

}  // namespace DuiLib
