/*
 * Cuts the text at each LF and puts every line that is not blank either into the header map or,
 * unchanged but for its line ending, into the refused list. One bad line does not stop the lines
 * after it.
 */
#include "browser/header_lines.h"

#include "platform/text.h"

namespace browser {
namespace {

bool IsTokenCharacter(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool IsToken(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name) {
    if (!IsTokenCharacter(c)) return false;
  }
  return true;
}

bool IsSafeValue(std::string_view value) {
  // The explicit length 3 keeps the NUL in the set; without it the view would end before the NUL.
  return value.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

}  // namespace

HeaderLines ParseHeaderLines(std::string_view text) {
  HeaderLines result;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // Takes off one CR, the one of a CRLF ending. A second CR stays in the value and gets the line
    // refused.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (platform::Trim(line).empty()) continue;
    // The first colon splits, so "X: a:b" has the value "a:b". The name is not trimmed: "X-A : 1"
    // is refused for its space.
    size_t colon = line.find(':');
    std::string_view name = colon == std::string_view::npos ? line : line.substr(0, colon);
    std::string_view value = colon == std::string_view::npos ? std::string_view() : line.substr(colon + 1);
    // Trim only blanks around the value: a CR left inside must still be seen.
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
    if (colon == std::string_view::npos || !IsToken(name) || !IsSafeValue(value)) {
      result.refused.emplace_back(line);
      continue;
    }
    result.headers[std::string(name)] = std::string(value);
  }
  return result;
}

}  // namespace browser
