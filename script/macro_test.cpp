/*
 * Runs macro texts through CMacro and compares the expansions, mostly with a FixedSource whose
 * date never changes and whose counters the test sets, so that each result can be worked out by
 * hand. The last two tests use the system source instead; what they check is the spread of the
 * random digits and the current year. A CMacro borrows the source, so each test declares its
 * source first.
 */
#include "script/macro.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace utils {
namespace {

// Tuesday 15 December 2026, 09:05:07, with counters the test chooses.
class FixedSource : public MacroSource {
 public:
  std::tm LocalNow() override {
    std::tm now{};
    now.tm_year = 2026 - 1900;
    now.tm_mon = 11;
    now.tm_mday = 15;
    now.tm_hour = 9;
    now.tm_min = 5;
    now.tm_sec = 7;
    // The weekday in the output does not come from here: ShiftDays works it out from the date,
    // even for a shift of 0 days.
    now.tm_wday = 2;
    return now;
  }
  // Returns the same number for each draw, so two equal RANDOM pieces in one text give equal
  // digits.
  uint64_t RandomNumber() override { return counter; }
  uint64_t TickCount() override { return ticks; }

  uint64_t counter = 0;
  uint64_t ticks = 0;
};

struct MacroCase {
  const char* text;
  uint64_t counter;
  const char* expanded;
};

TEST(MacroTest, ExpandsEveryKindWithFixedClockAndCounters) {
  // Worked rows: plain $RANDOM with 13 gives 13 % 10 = 3. Over the full 32-bit range the number
  // 4294967295 is left whole by the modulo and lands on the upper bound. The chain with 3 gives 1
  // + 3 % 9 = 4 twice, hence "44". $FOO is no macro and adds nothing, so the 4 before it stays. A
  // doubled backslash in these literals is a single one in the macro text.
  const MacroCase cases[] = {
      // Not macro text at all.
      {"abc", 0, "abc"},
      {"a$STRING(x)", 0, "a$STRING(x)"},
      {"", 0, ""},
      // STRING.
      {"$STRING(hello)", 0, "hello"},
      {"$STRING(a\\$b)", 0, "a$b"},
      {"$STRING()", 0, ""},
      {"$STRING", 0, ""},
      {"$STRING(a(b)c)", 0, "a(b)c"},
      // DATE fields and literals.
      {"$DATE(YYYY-MM-DD)", 0, "2026-12-15"},
      {"$DATE(yy/mm/dd)", 0, "26/12/15"},
      {"$DATE(DD\\wMON\\wYYYY)", 0, "15 Dec 2026"},
      {"$DATE(Day\\,\\wMonth\\wDD)", 0, "Tuesday, December 15"},
      {"$DATE(HH:MI:SS)", 0, "09:05:07"},
      {"$DATE(DY)", 0, "Tue"},
      {"$DATE(YYY)", 0, "26Y"},
      {"$DATE(MONT)", 0, "MONT"},
      {"$DATE(Mo)", 0, "Mo"},
      {"$DATE(TODAY)", 0, "TOTuesday"},
      {"$DATE(Y-H-S-D-Da)", 0, "Y-H-S-D-Da"},
      {"$DATE(mon)", 0, "Dec"},
      // DATE with days.
      {"$DATE(YYYY-MM-DD,1)", 0, "2026-12-16"},
      {"$DATE(YYYY-MM-DD,-15)", 0, "2026-11-30"},
      {"$DATE(YYYY-MM-DD DY,+17)", 0, "2027-01-01 Fri"},
      {"$DATE(YYYY,x)", 0, ""},
      {"$DATE(YYYY,)", 0, ""},
      {"$DATE(YYYY, 1)", 0, ""},
      // The calendar ends at 9999-12-31 and begins at 1400-01-01.
      {"$DATE(YYYY-MM-DD,2912094)", 0, "9999-12-31"},
      {"$DATE(YYYY-MM-DD,2912095)", 0, ""},
      {"$DATE(YYYY-MM-DD,-228990)", 0, "1400-01-01"},
      {"$DATE(YYYY-MM-DD,-228991)", 0, ""},
      {"$DATE(YYYY,99999999999999999999)", 0, ""},
      {"$DATE(,1)", 0, ",1"},
      // RANDOM: low + counter % (high - low + 1).
      {"$RANDOM", 7, "7"},
      {"$RANDOM", 13, "3"},
      {"$RANDOM()", 4, "4"},
      {"$RANDOM(5,1)", 9, "5"},
      {"$RANDOM(3,3)", 12345, "3"},
      {"$RANDOM(-2,2)", 0, "-2"},
      {"$RANDOM(-2147483648,2147483647)", 4294967295u, "2147483647"},
      {"$RANDOM(-2147483648,2147483647)", 0, "-2147483648"},
      {"$RANDOM(a,b)", 0, ""},
      {"$RANDOM(1,12345678901)", 0, ""},
      {"$RANDOM(1,2147483648)", 0, ""},
      {"$RANDOM(+1,2)", 0, ""},
      {"$RANDOM(1,2,3)", 0, ""},
      {"$RANDOM(1 ,2)", 0, ""},
      // Chains of pieces.
      {"$RANDOM(1,9)$RANDOM(1,9)", 3, "44"},
      {"$RANDOM(1,9) x", 3, ""},
      {"$RANDOM(1,9)$FOO(1)", 3, "4"},
      {"$STRING(a)$STRING(b\\$c)", 0, "ab$c"},
      {"$date(YYYY)", 0, ""},
  };
  FixedSource source;
  for (const MacroCase& c : cases) {
    source.counter = c.counter;
    CMacro macro(&source);
    EXPECT_EQ(macro.ExpandMacroText(c.text), c.expanded) << c.text;
  }
}

TEST(MacroTest, SelectPicksByTickCountAmongItsItems) {
  struct SelectCase {
    const char* text;
    uint64_t ticks;
    std::string expanded;
  };
  const std::string no_items(CMacro::kSelectWithoutItems);
  // 4 % 3 = 1 picks "green". The comma at the end adds no item, so 3 % 2 = 1 picks "b". SELECT has
  // no escape for a comma: "a\,b,c" is cut after the backslash, and the first item keeps it.
  const SelectCase cases[] = {
      {"$SELECT(red,green,blue)", 4, "green"},
      {"$SELECT(a,,b)", 1, ""},
      {"$SELECT(a,b,)", 3, "b"},
      {"$SELECT(a\\,b,c)", 0, "a\\"},
      {"$SELECT(,)", 5, ""},
      {"$SELECT", 0, no_items},
      {"$SELECT()", 0, no_items},
  };
  FixedSource source;
  for (const SelectCase& c : cases) {
    source.ticks = c.ticks;
    CMacro macro(&source);
    EXPECT_EQ(macro.ExpandMacroText(c.text), c.expanded) << c.text;
  }
}

TEST(MacroTest, MacroTextIsWhatExpandsToSomethingNewAndNonEmpty) {
  FixedSource source;
  CMacro macro(&source);
  EXPECT_TRUE(macro.IsMacroText("$STRING(x)"));
  // Without items SELECT gives its fixed message, which is not empty and differs from the text, so
  // this counts as macro text.
  EXPECT_TRUE(macro.IsMacroText("$SELECT"));
  EXPECT_FALSE(macro.IsMacroText("abc"));
  EXPECT_FALSE(macro.IsMacroText("$STRING()"));
  // The inner "$" cuts the text into "$STRING(" and "$STRING)". Neither has both parentheses, so
  // the expansion is empty.
  EXPECT_FALSE(macro.IsMacroText("$STRING($STRING)"));
  EXPECT_FALSE(macro.IsMacroText("$RANDOM(1,9) x"));
}

// Two RANDOMs of one value are independent draws: over many values every
// pair of digits turns up, and each digit about as often as the others.
TEST(MacroTest, SystemRandomsAreUncorrelatedAndEven) {
  constexpr int kRuns = 20000;
  std::set<std::string> pairs;
  std::map<char, int> firsts;
  for (int run = 0; run < kRuns; ++run) {
    // A new CMacro for each run still draws on the one generator of the process, so the runs
    // continue a single sequence.
    const std::string value = CMacro().ExpandMacroText("$RANDOM(1,9)$RANDOM(1,9)");
    ASSERT_EQ(value.size(), 2u) << value;
    pairs.insert(value);
    ++firsts[value[0]];
  }
  // 9 times 9 pairs are possible. Each is expected about 247 times in 20000 runs, so a missing one
  // points to draws that depend on each other.
  EXPECT_EQ(pairs.size(), 81u);
  ASSERT_EQ(firsts.size(), 9u);
  for (const auto& [digit, count] : firsts) {
    // In whole numbers the bounds are 1777 and 2666 around an expected 2222. That is about ten
    // standard deviations to either side, so chance alone practically never fails the test.
    EXPECT_GT(count, kRuns / 9 * 8 / 10) << digit;
    EXPECT_LT(count, kRuns / 9 * 12 / 10) << digit;
  }
}

TEST(MacroTest, SystemSourceGivesARandomDigitAndTodaysYear) {
  CMacro macro;
  const std::string digit = macro.ExpandMacroText("$RANDOM");
  ASSERT_EQ(digit.size(), 1u);
  EXPECT_TRUE(digit[0] >= '0' && digit[0] <= '9');
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // The expected year is taken from the local time zone, as the system source does it.
  EXPECT_EQ(macro.ExpandMacroText("$DATE(YYYY)"), std::to_string(local.tm_year + 1900));
  EXPECT_EQ(MacroTypeFromName("SELECT"), MacroState::kSelect);
  // Names are matched with their case, so "select" is no macro.
  EXPECT_EQ(MacroTypeFromName("select"), MacroState::kNone);
}

}  // namespace
}  // namespace utils
