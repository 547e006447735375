/*
 * Runs filters over the elements of the fixture's site page and compares the names that remain, in
 * page order. With builds a filter with a single pair switched on, and Shown applies it and
 * shortens each address to its last part. The first test takes the pairs one at a time from a
 * table; the second covers combined, switched-off and empty pairs.
 */
#include "outside/plugins/element_filter.h"

#include <gtest/gtest.h>

#include "outside/plugins/chart_fixture.h"

namespace chart {
namespace {

// The addresses of the site page's elements that the filter lets through.
std::vector<std::string> Shown(const ElementFilter& filter) {
  std::vector<std::string> shown;
  for (const Element& element : chart_test::SiteView(DefaultChartSettings()).elements)
    if (filter.Passes(element)) shown.push_back(element.url.substr(element.url.rfind('/') + 1));
  return shown;
}

ElementFilter With(FilterPair pair, std::string text) {
  ElementFilter filter;
  filter.on[pair] = true;
  filter.text[pair] = std::move(text);
  return filter;
}

using Names = std::vector<std::string>;

TEST(ElementFilterTest, EachSwitchedOnPairNarrowsTheList) {
  struct Case {
    const char* name;
    ElementFilter filter;
    Names shown;
  };
  // The texts mix upper and lower case and end in CRLF in places, so the table also covers case
  // folding and the dropping of empty lines. The last case lists two items, either of which is
  // enough.
  const Case cases[] = {
      {"types ticked in the dialog",
       With(kFilterElementType, "css\r\nPNG\r\n"),
       {"site.css", "logo.png", "icon.png"}},
      {"a code", With(kFilterResponseCode, "404\r\n"), {"missing.gif"}},
      {"a code class", With(kFilterResponseCode, "4xx\r\n"), {"missing.gif"}},
      {"a partial code is no code", With(kFilterResponseCode, "40\r\n"), {}},
      {"address text", With(kFilterUrl, "STATIC/"), {"site.css", "app.min.js"}},
      {"request header text", With(kFilterRequestHeader, "post"), {"data.json"}},
      {"response header text", With(kFilterResponseHeader, "Connection: close"), {"missing.gif"}},
      {"type text", With(kFilterTypeText, "json"), {"data.json"}},
      {"host or server address", With(kFilterHost, "93.184.216.40\r\nads."), {"noto.woff2", "frame.html"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Shown(c.filter), c.shown) << c.name;
}

TEST(ElementFilterTest, PairsCombineAndEmptyOrSwitchedOffPairsLetAllThrough) {
  // The address and the content type must both match here, so the result is the overlap of the two
  // lists.
  ElementFilter both = With(kFilterUrl, "example.test");
  both.on[kFilterTypeText] = true;
  both.text[kFilterTypeText] = "javascript";
  EXPECT_EQ(Shown(both), (Names{"app.min.js", "stats.js"}));

  ElementFilter off = With(kFilterUrl, "nothing matches this");
  // With has switched the pair on; switching it off while its text stays shows that the switch
  // decides, not the text.
  off.on[kFilterUrl] = false;
  EXPECT_FALSE(off.Any());
  EXPECT_EQ(Shown(off).size(), 11u);
  // A lone line break yields no items, so the pair holds nothing back and the 11 elements remain.
  EXPECT_EQ(Shown(With(kFilterUrl, "\r\n")).size(), 11u) << "a switch without text";
}

}  // namespace
}  // namespace chart
