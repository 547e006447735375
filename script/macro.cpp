/*
 * Expands a macro text by cutting it at each unescaped "$" and evaluating the pieces one after
 * another. For each piece ParseMacro fills state_ with a type and an argument, and EvaluateMacro
 * then calls the method for that type, which reads state_; it holds one piece at a time, so
 * parsing has to come first. The clock, random numbers and ticks are reached only through source_.
 * A piece that fails adds nothing to the result, and the pieces around it are still expanded.
 */
#include "script/macro.h"

#include <chrono>
#include <mutex>
#include <optional>
#include <random>
#include <vector>

namespace utils {

namespace {

class SystemMacroSource : public MacroSource {
 public:
  std::tm LocalNow() override {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r writes into the caller's struct, while localtime would share one static result
    // between threads.
    localtime_r(&now, &local);
    return local;
  }
  uint64_t RandomNumber() override {
    // One generator for the process, seeded once: two draws in a row are
    // independent, as two readings of a clock are not.
    static std::mutex lock;
    static std::mt19937_64 generator{std::random_device{}()};
    // The generator changes its state with each draw and is shared by all objects of this class,
    // so draws from different threads have to take turns.
    std::lock_guard guard(lock);
    return generator();
  }
  // CLOCK_BOOTTIME also counts the time the system was suspended. One million nanoseconds per unit
  // gives milliseconds.
  uint64_t TickCount() override { return ReadClock(CLOCK_BOOTTIME, 1000000); }

 private:
  static uint64_t ReadClock(clockid_t clock, uint64_t nanoseconds_per_unit) {
    timespec now{};
    clock_gettime(clock, &now);
    // Seconds and nanoseconds are added up before the division, in 64 bits: 5 s and 250000000 ns
    // give 5250 ms.
    return (static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec)) /
           nanoseconds_per_unit;
  }
};

// The order is part of the contract: index plus one is the MacroState type. No name is the start
// of another, so ParseMacro can stop at the first that matches.
constexpr std::string_view kMacroNames[] = {"DATE", "RANDOM", "SELECT", "STRING"};

// The position of the first c at or after from that is not directly
// preceded by a backslash.
size_t FindUnescaped(std::string_view text, char c, size_t from) {
  for (size_t i = from; i < text.size(); ++i) {
    if (text[i] == c && (i == 0 || text[i - 1] != '\\')) return i;
  }
  return std::string_view::npos;
}

// The character at a position in escapes is replaced by the one at the same position in
// replacements, so the two must be equally long. A backslash before any other character, or at the
// very end, is kept: with "w," and " ,", the text a\wb\x becomes "a b\x".
std::string ReplaceEscapes(std::string_view text, std::string_view escapes, std::string_view replacements) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) {
      const size_t which = escapes.find(text[i + 1]);
      if (which != std::string_view::npos) {
        out += replacements[which];
        ++i;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

// An optional "-", then decimal digits only; none when the number does not
// fit 32 bits. With allow_plus a leading "+" is taken too.
std::optional<int32_t> ParseInt32(std::string_view text, bool allow_plus) {
  bool negative = false;
  if (!text.empty() && (text[0] == '-' || (allow_plus && text[0] == '+'))) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  // Catches the empty text and a lone sign, which the digit loop would otherwise take for 0.
  if (text.empty()) return std::nullopt;
  int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    // Stopping here keeps a long row of digits from overflowing 64 bits. The limit is above the
    // size of any 32-bit value, so no valid number is lost.
    if (value > int64_t{1} << 32) return std::nullopt;
  }
  // Negated while still 64 bits wide, because 2147483648 fits int32_t only with the minus sign.
  if (negative) value = -value;
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(value);
}

// The date fields of a DATE format, by code.
enum DateField {
  kLiteral = 0,
  kYear4,
  kYear2,
  kMonth2,
  kMonthShort,
  kMonthLong,
  kDay2,
  kWeekdayShort,
  kWeekdayLong,
  kHour2,
  kMinute2,
  kSecond2
};

// One token of a scanned format. character matters only for kLiteral; the date fields carry 0
// there.
struct tagTimeFlag {
  int code;
  char character;
};

// Writes one DATE macro: scans the format into tokens and writes them for
// the given point in time.
class DateMacroFormatter {
 public:
  // format and when are copied, so the caller may pass temporaries. Scanning here leaves Write
  // with nothing to do but read the tokens.
  DateMacroFormatter(std::string_view format, const std::tm& when) : format_(format), when_(when) { Scan(); }

  std::string Write() const {
    // The names are in English whatever the locale. They are indexed by tm_mon and tm_wday, which
    // must be in the ranges 0 to 11 and 0 to 6; ShiftDays sets both from a calendar date.
    static constexpr const char* kMonths[] = {"January",   "February", "March",    "April",
                                              "May",       "June",     "July",     "August",
                                              "September", "October",  "November", "December"};
    static constexpr const char* kWeekdays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                "Thursday", "Friday", "Saturday"};
    std::string out;
    for (const tagTimeFlag& flag : flags_) {
      switch (flag.code) {
        case kYear4:
          out += std::to_string(when_.tm_year + 1900);
          break;
        case kYear2:
          out += TwoDigits((when_.tm_year + 1900) % 100);
          break;
        case kMonth2:
          out += TwoDigits(when_.tm_mon + 1);
          break;
        case kMonthShort:
          out += std::string_view(kMonths[when_.tm_mon]).substr(0, 3);
          break;
        case kMonthLong:
          out += kMonths[when_.tm_mon];
          break;
        case kDay2:
          out += TwoDigits(when_.tm_mday);
          break;
        case kWeekdayShort:
          out += std::string_view(kWeekdays[when_.tm_wday]).substr(0, 3);
          break;
        case kWeekdayLong:
          out += kWeekdays[when_.tm_wday];
          break;
        case kHour2:
          out += TwoDigits(when_.tm_hour);
          break;
        case kMinute2:
          out += TwoDigits(when_.tm_min);
          break;
        case kSecond2:
          out += TwoDigits(when_.tm_sec);
          break;
        default:
          out += flag.character;
          break;
      }
    }
    return out;
  }

 private:
  static std::string TwoDigits(int value) { return (value < 10 ? "0" : "") + std::to_string(value); }

  // Upper-cased character at i; past the end the format reads as the blank
  // that ends every format.
  char At(size_t i) const {
    // The blank matches no letter of a code, so ScanToken can look ahead past the end without
    // checking the length.
    if (i >= format_.size()) return ' ';
    const char c = format_[i];
    // Upper case serves only the comparison. Literals copies from format_ itself, so "Mo" stays
    // "Mo".
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }

  // Each adds its tokens and returns how many characters they took.
  size_t Field(int code, size_t length) {
    flags_.push_back({code, 0});
    return length;
  }
  size_t Literals(size_t from, size_t count) {
    // Reads format_ directly, so the range must lie inside it. The callers pass only characters
    // they have already matched, or the one at which Scan stands.
    for (size_t i = from; i < from + count; ++i) flags_.push_back({kLiteral, format_[i]});
    return count;
  }

  // Reads the token at i and returns how many characters it took.
  size_t ScanToken(size_t i) {
    // Tries the codes by looking ahead until a letter no longer fits. "TODAY" becomes the literals
    // T and O and then the weekday, "TOTuesday". A break leaves the switch and takes one character
    // as a literal.
    switch (At(i)) {
      case 'Y':
        if (At(i + 1) != 'Y') break;
        if (At(i + 2) != 'Y') return Field(kYear2, 2);
        if (At(i + 3) == 'Y') return Field(kYear4, 4);
        // Three Ys are a two-digit year and a literal Y: "YYY" gives "26Y" in 2026.
        Field(kYear2, 2);
        Literals(i + 2, 1);
        return 3;
      case 'M':
        if (At(i + 1) == 'M') return Field(kMonth2, 2);
        if (At(i + 1) == 'I') return Field(kMinute2, 2);
        if (At(i + 1) != 'O') break;
        if (At(i + 2) != 'N') return Literals(i, 2);
        if (At(i + 3) != 'T') return Field(kMonthShort, 3);
        // "MONT" without the H is kept as four literals and not read as MON followed by T.
        if (At(i + 4) != 'H') return Literals(i, 4);
        return Field(kMonthLong, 5);
      case 'D':
        if (At(i + 1) == 'D') return Field(kDay2, 2);
        if (At(i + 1) == 'Y') return Field(kWeekdayShort, 2);
        if (At(i + 1) != 'A') break;
        if (At(i + 2) == 'Y') return Field(kWeekdayLong, 3);
        return Literals(i, 2);
      case 'H':
        if (At(i + 1) == 'H') return Field(kHour2, 2);
        break;
      case 'S':
        if (At(i + 1) == 'S') return Field(kSecond2, 2);
        break;
    }
    return Literals(i, 1);
  }

  void Scan() {
    // ScanToken takes at least one character each time, so the loop ends.
    for (size_t i = 0; i < format_.size();) i += ScanToken(i);
  }

  std::string format_;
  std::tm when_;
  std::vector<tagTimeFlag> flags_;
};

// now plus days calendar days; none outside the years 1400 to 9999.
std::optional<std::tm> ShiftDays(std::tm now, int32_t days) {
  using namespace std::chrono;
  const year_month_day today{year{now.tm_year + 1900}, month{static_cast<unsigned>(now.tm_mon + 1)},
                             day{static_cast<unsigned>(now.tm_mday)}};
  if (!today.ok()) return std::nullopt;
  // Counting in days since the epoch takes care of month ends and leap years: 15 December 2026
  // plus 17 is 1 January 2027.
  const sys_days shifted = sys_days{today} + std::chrono::days{days};
  const year_month_day target{shifted};
  if (static_cast<int>(target.year()) < 1400 || static_cast<int>(target.year()) > 9999) return std::nullopt;
  // The time of day is carried over unchanged. Only the date fields that the formatter reads are
  // set anew, so tm_yday still belongs to the old date.
  std::tm result = now;
  result.tm_year = static_cast<int>(target.year()) - 1900;
  result.tm_mon = static_cast<int>(static_cast<unsigned>(target.month())) - 1;
  result.tm_mday = static_cast<int>(static_cast<unsigned>(target.day()));
  // c_encoding counts from Sunday as 0, just as tm_wday does.
  result.tm_wday = static_cast<int>(weekday{shifted}.c_encoding());
  return result;
}

}  // namespace

std::unique_ptr<MacroSource> MakeSystemMacroSource() { return std::make_unique<SystemMacroSource>(); }

int MacroTypeFromName(std::string_view name) {
  for (size_t i = 0; i < std::size(kMacroNames); ++i) {
    // The comparison is exact, including case. "SELECT" stands at index 2 and gives 3, which is
    // kSelect.
    if (name == kMacroNames[i]) return static_cast<int>(i) + 1;
  }
  return MacroState::kNone;
}

// source_ takes its pointer from own_source_, which works because own_source_ is declared, and so
// initialized, first.
CMacro::CMacro() : own_source_(MakeSystemMacroSource()), source_(own_source_.get()) {
  state_ = std::make_unique<MacroState>();
}

// own_source_ stays null, so the destructor leaves the borrowed source alone.
CMacro::CMacro(MacroSource* source) : source_(source), state_(std::make_unique<MacroState>()) {}

CMacro::~CMacro() = default;

bool CMacro::IsMacroText(std::string_view text) {
  // This is a full expansion that reads the clock or draws a number, so a later ExpandMacroText of
  // the same text may give another value.
  const std::string expanded = ExpandMacroText(text);
  return !expanded.empty() && expanded != text;
}

std::string CMacro::ExpandMacroText(std::string_view text) {
  if (text.empty() || text[0] != '$') return std::string(text);
  std::string result;
  size_t start = 0;
  while (start < text.size()) {
    // The search starts one further on because text[start] is itself the "$" that opens this
    // piece. Text after a closing parenthesis belongs to the piece and spoils it: "$RANDOM(1,9) x"
    // gives nothing.
    const size_t next = FindUnescaped(text, '$', start + 1);
    const size_t end = next == std::string_view::npos ? text.size() : next;
    result += EvaluateMacro(text.substr(start, end - start));
    start = end;
  }
  return result;
}

bool CMacro::ParseMacro(std::string_view piece) {
  *state_ = MacroState{};
  if (piece.empty() || piece[0] != '$') return false;
  piece.remove_prefix(1);
  for (std::string_view name : kMacroNames) {
    if (piece.substr(0, name.size()) != name) continue;
    std::string_view rest = piece.substr(name.size());
    if (!rest.empty()) {
      // A bare name is accepted with an empty argument. Otherwise the parentheses must be the
      // first and last characters of the rest; those in between are plain text, so $STRING(a(b)c)
      // gives "a(b)c".
      if (rest.size() < 2 || rest.front() != '(' || rest.back() != ')') return false;
      rest = rest.substr(1, rest.size() - 2);
    }
    state_->type = MacroTypeFromName(name);
    // "\$" is resolved only now, after the text was cut into pieces, so the "$" it yields cannot
    // open a new one.
    state_->argument = ReplaceEscapes(rest, "$", "$");
    return true;
  }
  return false;
}

std::string CMacro::EvaluateMacro(std::string_view piece) {
  if (!ParseMacro(piece)) return {};
  switch (state_->type) {
    case MacroState::kDate:
      return EvalDateMacro();
    case MacroState::kRandom:
      return EvalRandomMacro();
    case MacroState::kSelect:
      return EvalSelectMacro();
    case MacroState::kString:
      return state_->argument;
  }
  return {};
}

std::string CMacro::EvalDateMacro() {
  std::string_view argument = state_->argument;
  std::string_view format = argument;
  int32_t days = 0;
  // The search begins at 1, so a comma in first place belongs to the format: $DATE(,1) writes
  // ",1".
  const size_t comma = FindUnescaped(argument, ',', 1);
  if (comma != std::string_view::npos) {
    const std::optional<int32_t> parsed = ParseInt32(argument.substr(comma + 1), /*allow_plus=*/true);
    if (!parsed) return {};
    days = *parsed;
    format = argument.substr(0, comma);
  }
  const std::optional<std::tm> when = ShiftDays(source_->LocalNow(), days);
  if (!when) return {};
  // Escapes are replaced after the comma was looked for, which is what lets "\," put a comma into
  // the format. "\w" gives a blank.
  return DateMacroFormatter(ReplaceEscapes(format, "w,", " ,"), *when).Write();
}

std::string CMacro::EvalRandomMacro() {
  const std::string_view argument = state_->argument.empty() ? std::string_view("0,9") : state_->argument;
  const size_t comma = argument.find(',');
  if (comma == std::string_view::npos) return {};
  std::optional<int32_t> low = ParseInt32(argument.substr(0, comma), /*allow_plus=*/false);
  // All that follows the first comma must be one number, so "1,2,3" fails on "2,3".
  std::optional<int32_t> high = ParseInt32(argument.substr(comma + 1), /*allow_plus=*/false);
  if (!low || !high) return {};
  if (*low > *high) std::swap(low, high);
  // Computed in 64 bits because the full int32_t span has 4294967296 values. The added 1 makes the
  // range at least 1, so the modulo never divides by zero.
  const uint64_t range = static_cast<uint64_t>(int64_t{*high} - int64_t{*low}) + 1;
  // For (5,1) and the number 9, the bounds are swapped, the range is 5 and the value is 1 + 9 % 5
  // = 5.
  const int64_t value = int64_t{*low} + static_cast<int64_t>(source_->RandomNumber() % range);
  return std::to_string(value);
}

std::string CMacro::EvalSelectMacro() {
  const std::string_view argument = state_->argument;
  std::vector<std::string_view> items;
  size_t start = 0;
  // Ends as soon as start reaches the end, so a comma at the very end adds no item: "a,b," has two
  // items, "a,,b" has three with an empty one between them.
  while (start < argument.size()) {
    const size_t comma = argument.find(',', start);
    if (comma == std::string_view::npos) {
      items.push_back(argument.substr(start));
      break;
    }
    items.push_back(argument.substr(start, comma - start));
    start = comma + 1;
  }
  // Only an empty argument leads here; a single comma already makes one empty item.
  if (items.empty()) return std::string(kSelectWithoutItems);
  return std::string(items[source_->TickCount() % items.size()]);
}

}  // namespace utils
