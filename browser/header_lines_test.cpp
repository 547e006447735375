/*
 * Runs a table of typed texts through ParseHeaderLines and compares both the accepted pairs and
 * the refused lines, so a line that lands in the wrong list, or in none, fails its case by name.
 */
#include "browser/header_lines.h"

#include <gtest/gtest.h>

namespace browser {
namespace {

TEST(HeaderLinesTest, SplitsLinesAndRefusesOnesThatCouldSmuggleHeaders) {
  struct Case {
    const char* name;
    std::string text;
    std::map<std::string, std::string> headers;
    std::vector<std::string> refused;
  };
  const Case cases[] = {
      {"plain lines, CRLF or LF", "X-One: 1\r\nX-Two:  two words \nX-Empty:\n", {{"X-One", "1"}, {"X-Two", "two words"}, {"X-Empty", ""}}, {}},
      {"blank lines skipped", "\n\r\n  \nX-A: a", {{"X-A", "a"}}, {}},
      {"CR inside a value", "X-Evil: a\rInjected: 1\nX-Ok: 1", {{"X-Ok", "1"}}, {"X-Evil: a\rInjected: 1"}},
      {"no colon", "just text", {}, {"just text"}},
      {"name with a space", "Bad Name: 1", {}, {"Bad Name: 1"}},
      {"empty name", ": value", {}, {": value"}},
      {"later line wins", "X-A: 1\nX-A: 2", {{"X-A", "2"}}, {}},
  };
  for (const Case& c : cases) {
    HeaderLines lines = ParseHeaderLines(c.text);
    EXPECT_EQ(lines.headers, c.headers) << c.name;
    EXPECT_EQ(lines.refused, c.refused) << c.name;
  }
  // The NUL is added as a single character, because a string made from a plain literal, as in the
  // table, would end at it.
  std::string with_nul = std::string("X-Nul: a") + '\0' + "b";
  EXPECT_EQ(ParseHeaderLines(with_nul).refused.size(), 1u);
}

}  // namespace
}  // namespace browser
