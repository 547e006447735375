/*
 * Decides whether one element passes the request filter. Passes walks the switched-on pairs and
 * hands each to PairPasses, which splits the pair's text with Items and looks for one item that
 * matches the field belonging to that pair. Pairs combine as AND, the items within a pair as OR.
 * Items are lowercased once when split, and the element's fields are lowercased at the comparison.
 */
#include "outside/plugins/element_filter.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <vector>

#include "outside/plugins/chart_measures.h"
#include "outside/plugins/page_record.h"

namespace chart {

namespace {

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// Splitting at either CR or LF yields an empty piece inside each CRLF, which is dropped along with
// blank lines: "css\r\nPNG\r\n" becomes "css" and "png".
std::vector<std::string> Items(std::string_view text) {
  std::vector<std::string> items;
  while (!text.empty()) {
    size_t end = text.find_first_of("\r\n");
    std::string_view item = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
    while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
    if (!item.empty()) items.push_back(Lower(item));
  }
  return items;
}

// Compares whole codes, so "40" does not match "404". With "4xx" the 4 must be equal and each x
// accepts a digit. The item arrives in lower case, so "4XX" works too.
bool CodeMatches(const std::string& code, const std::string& item) {
  if (code.size() != item.size()) return false;
  for (size_t i = 0; i < code.size(); ++i)
    if (item[i] != code[i] && !(item[i] == 'x' && std::isdigit(static_cast<unsigned char>(code[i]))))
      return false;
  return true;
}

bool PairPasses(FilterPair pair, const std::string& text, const Element& element) {
  const std::vector<std::string> items = Items(text);
  if (items.empty()) return true;
  return std::any_of(items.begin(), items.end(), [&](const std::string& item) {
    auto contains = [&](const std::string& field) { return Lower(field).find(item) != std::string::npos; };
    switch (pair) {
      case kFilterResponseCode:
        return CodeMatches(Lower(element.response_code), item);
      case kFilterUrl:
        return contains(element.url);
      case kFilterRequestHeader:
        return contains(element.request_header);
      case kFilterResponseHeader:
        return contains(element.response_header);
      case kFilterHost:
        return contains(HostOf(element.url)) || contains(element.server_ip);
      // Element types and type text both land here: each is searched for in the content type, not
      // in the address.
      default:
        return contains(element.file_type);
    }
  });
}

}  // namespace

bool ElementFilter::Passes(const Element& element) const {
  for (int pair = 0; pair < kFilterPairCount; ++pair)
    if (on[pair] && !PairPasses(static_cast<FilterPair>(pair), text[pair], element)) return false;
  return true;
}

// Looks at the switches alone, so a switched-on pair with an empty text counts although it holds
// nothing back.
bool ElementFilter::Any() const { return std::find(on.begin(), on.end(), true) != on.end(); }

}  // namespace chart
