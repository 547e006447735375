/*
 * Parses decimal numbers, converts between UTF-8 and wide text, and cuts, trims and compares
 * strings. Both number parsers share one step for white space and sign, then clamp inside the
 * digit loop; the scanner calls the unsigned one repeatedly and advances by what it consumed. The
 * converters go one character at a time and share one test of what counts as a character.
 */
#include "platform/text.h"

#include <climits>

namespace platform {
namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Skips white space and a sign; returns whether the number is negative.
bool SkipSpaceAndSign(std::string_view text, size_t& at) {
  while (at < text.size() && IsSpace(text[at])) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  return negative;
}

constexpr char32_t kReplacement = 0xFFFD;

bool IsCharacter(char32_t c) { return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF); }

void AppendUtf8(char32_t c, std::string* out) {
  if (!IsCharacter(c)) c = kReplacement;
  if (c < 0x80) {
    out->push_back(static_cast<char>(c));
    return;
  }
  int continuation = c < 0x800 ? 1 : c < 0x10000 ? 2 : 3;
  static const unsigned char kLead[] = {0, 0xC0, 0xE0, 0xF0};
  // U+00E9 needs one continuation byte: 0xC0 | 3 gives 0xC3, then the low six bits give 0x80 |
  // 0x29 = 0xA9.
  out->push_back(static_cast<char>(kLead[continuation] | (c >> (6 * continuation))));
  for (int i = continuation - 1; i >= 0; --i) out->push_back(static_cast<char>(0x80 | ((c >> (6 * i)) & 0x3F)));
}

// One character from text at *at, which moves past it; a malformed sequence
// gives the replacement character and moves past its first byte only.
char32_t DecodeUtf8(std::string_view text, size_t* at) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = byte(*at);
  // Moving on before any check means that each early return below has consumed just the lead byte,
  // so a caller's loop still advances.
  ++*at;
  if (lead < 0x80) return lead;
  int continuation = (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2 : (lead & 0xF8) == 0xF0 ? 3 : 0;
  size_t start = *at - 1;
  if (continuation == 0 || start + continuation >= text.size()) return kReplacement;
  // Keeps the lead's payload bits: the mask is 0x1F, 0x0F or 0x07 for one, two or three
  // continuation bytes.
  char32_t c = lead & (0x3F >> continuation);
  for (int i = 1; i <= continuation; ++i) {
    if ((byte(start + i) & 0xC0) != 0x80) return kReplacement;
    c = (c << 6) | (byte(start + i) & 0x3F);
  }
  static const char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
  // Overlong forms fail here: 0xC0 0xAF decodes to 0x2F, below the 0x80 that two bytes must reach.
  if (c < kSmallest[continuation] || !IsCharacter(c)) return kReplacement;
  *at = start + continuation + 1;
  return c;
}

}  // namespace

int ParseIntLikeAtoi(std::string_view text) {
  size_t at = 0;
  bool negative = SkipSpaceAndSign(text, at);
  int64_t value = 0;
  for (; at < text.size() && IsDigit(text[at]); ++at) {
    value = value * 10 + (text[at] - '0');
    // Clamping at one above INT_MAX keeps the next multiplication within 64 bits and still leaves
    // room for INT_MIN, whose magnitude is 2147483648.
    if (value > int64_t{INT_MAX} + 1) value = int64_t{INT_MAX} + 1;
  }
  if (negative) return static_cast<int>(-value);
  return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

uint32_t ParseUnsigned32(std::string_view text, size_t* consumed) {
  size_t at = 0;
  bool negative = SkipSpaceAndSign(text, at);
  size_t digits_start = at;
  uint64_t value = 0;
  for (; at < text.size() && IsDigit(text[at]); ++at) {
    value = value * 10 + static_cast<uint64_t>(text[at] - '0');
    // The loop goes on after clamping, so all 11 digits of 99999999999 count as consumed.
    if (value > UINT32_MAX) value = UINT32_MAX;
  }
  bool any = at > digits_start;
  // "-3" gives 0 with 2 consumed, which tells it apart from text without digits, where a skipped
  // space or sign is not counted either.
  if (consumed) *consumed = any ? at : 0;
  if (!any || negative) return 0;
  return static_cast<uint32_t>(value);
}

size_t ScanDirectedUnsigneds(std::string_view text, char direction, std::span<uint32_t> values) {
  size_t read = 0;
  for (uint32_t& value : values) {
    if (text.empty() || text.front() != direction) break;
    text.remove_prefix(1);
    size_t consumed = 0;
    const uint32_t number = ParseUnsigned32(text, &consumed);
    if (consumed == 0) break;
    // Stored only once digits were found, so ">x" leaves the caller's value alone.
    value = number;
    text.remove_prefix(consumed);
    ++read;
  }
  return read;
}

std::string_view CutUtf8(std::string_view text, size_t max_bytes) {
  if (text.size() <= max_bytes) return text;
  // The size check above makes text[end] a valid index: it is the first byte left out.
  size_t end = max_bytes;
  // Step back over continuation bytes to the start of the cut character.
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

std::string WideToUtf8(std::wstring_view text) {
  std::string narrow;
  for (wchar_t c : text) AppendUtf8(static_cast<char32_t>(c), &narrow);
  return narrow;
}

std::wstring Utf8ToWide(std::string_view text) {
  std::wstring wide;
  for (size_t at = 0; at < text.size();) wide.push_back(static_cast<wchar_t>(DecodeUtf8(text, &at)));
  return wide;
}

// Bytes outside A to Z must match exactly, so accented letters are not folded.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace platform
