#pragma once
// The request filter of the filter dialog as the element list applies it:
// seven switches with their texts (element types, response codes, and
// texts the address, the request header, the response header, the content
// type and the host or server address must contain). Each text is a list
// of items, one per line; a switched-on pair lets an element through when
// one of its items matches (compared without case; an "x" in a response
// code item stands for any digit, so "4xx" takes every 4.. code); a pair
// whose list is empty lets everything through. An element shows when every
// switched-on pair lets it through. Plain values; any thread.

#include <array>
#include <string>

namespace chart {

struct Element;

enum FilterPair {
  kFilterElementType,
  kFilterResponseCode,
  kFilterUrl,
  kFilterRequestHeader,
  kFilterResponseHeader,
  kFilterTypeText,
  kFilterHost,
  kFilterPairCount
};

struct ElementFilter {
  std::array<bool, kFilterPairCount> on{};
  std::array<std::string, kFilterPairCount> text;

  bool Passes(const Element& element) const;
  bool Any() const;
};

}  // namespace chart
