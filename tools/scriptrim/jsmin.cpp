#include "tools/scriptrim/jsmin.h"

#include <array>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Characters that may belong to an identifier or a number: white space
// between two of them must stay. Bytes above 126 are taken as letters so that
// UTF-8 text in names survives.
constexpr bool IsAlphanumericByte(int c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$' ||
         c == '\\' || c > 126;
}
constexpr std::array<bool, 256> kAlphanumeric = [] {
  std::array<bool, 256> table{};
  for (int c = 0; c < 256; ++c) table[c] = IsAlphanumericByte(c);
  return table;
}();
bool IsAlphanumeric(int c) { return c >= 0 && kAlphanumeric[c]; }

// After one of these a "/" cannot be a division, so it opens a regular
// expression.
constexpr bool OpensRegularExpression(int c) {
  switch (c) {
    case '(':
    case ',':
    case '=':
    case ':':
    case '[':
    case '!':
    case '&':
    case '|':
    case '?':
    case '{':
    case '}':
    case ';':
    case '\n':
      return true;
    default:
      return false;
  }
}

// Control characters other than the line break count as spaces; a CR is a
// line break.
constexpr int Classify(int c) {
  if (c >= ' ' || c == '\n') return c;
  if (c == '\r') return '\n';
  return ' ';
}
constexpr std::array<unsigned char, 256> kClass = [] {
  std::array<unsigned char, 256> table{};
  for (int c = 0; c < 256; ++c) table[c] = static_cast<unsigned char>(Classify(c));
  return table;
}();
// Characters that need none of the minifier's care: neither white space
// nor a control character, not a quote, backtick or slash (a literal, a
// comment, division) and not a "+" or "-" (which keeps a space before a sign
// like it). Between two of these, A is simply written.
constexpr bool IsPlainByte(int c) {
  return c > ' ' && c != '"' && c != '\'' && c != '`' && c != '/' && c != '+' && c != '-';
}
constexpr std::array<bool, 256> kPlain = [] {
  std::array<bool, 256> table{};
  for (int c = 0; c < 256; ++c) table[c] = IsPlainByte(c);
  return table;
}();

// The output is written straight into the caller's string; every step
// writes at most a few bytes, so room is made once per step instead of once
// per byte.
class Output {
 public:
  Output(std::string& text, size_t expected) : text_(text) {
    text_.clear();
    Grow(expected + 64);
  }
  ~Output() { text_.resize(used_); }
  void Reserve(size_t bytes) {
    if (text_.size() - used_ < bytes) Grow(2 * text_.size() + bytes);
  }
  void Put(int c) { text_[used_++] = static_cast<char>(c); }
  void Append(const char* bytes, size_t length) {
    Reserve(length);
    std::memcpy(text_.data() + used_, bytes, length);
    used_ += length;
  }

 private:
  void Grow(size_t size) { text_.resize(size); }
  std::string& text_;
  size_t used_ = 0;
};

class Minifier {
 public:
  Minifier(std::string_view input, Output& output)
      : next_(reinterpret_cast<const unsigned char*>(input.data())), end_(next_ + input.size()), out_(output) {}

  int Run() {
    a_ = '\n';
    FetchNext();
    while (a_ != EOF && !failed_) Step();
    return failed_ ? -1 : 0;
  }

 private:
  void Step() {
    const int a = a_, b = b_;
    if (a == ' ') {
      IsAlphanumeric(b) ? EmitA() : DropA();
    } else if (a == '\n') {
      switch (b) {
        case '{':
        case '[':
        case '(':
        case '+':
        case '-':
          EmitA();
          break;
        case ' ':
          DropB();
          break;
        default:
          IsAlphanumeric(b) ? EmitA() : DropA();
      }
    } else if (b == ' ') {
      IsAlphanumeric(a) ? EmitA() : DropB();
    } else if (b == '\n') {
      switch (a) {
        case '}':
        case ']':
        case ')':
        case '+':
        case '-':
        case '"':
        case '\'':
        case '`':
          EmitA();
          break;
        default:
          IsAlphanumeric(a) ? EmitA() : DropB();
      }
    } else {
      EmitA();
    }
  }

  int Get() { return next_ < end_ ? kClass[*next_++] : EOF; }
  int Peek() const { return next_ < end_ ? kClass[*next_] : EOF; }

  // The next character with comments taken out: a line comment becomes its
  // line break, a block comment one space. A block comment left open runs
  // to the end of the input, which is then simply the end.
  int Next() {
    const int c = SkipComment();
    before_previous_ = previous_;
    previous_ = c;
    return c;
  }

  int SkipComment() {
    const int c = Get();
    if (c != '/') return c;
    const int after = Peek();
    if (after == '/') {
      // Up to the line break (LF or CR), which is kept.
      const void* lf = std::memchr(next_, '\n', end_ - next_);
      const unsigned char* line_end = lf != nullptr ? static_cast<const unsigned char*>(lf) : end_;
      const void* cr = std::memchr(next_, '\r', line_end - next_);
      next_ = cr != nullptr ? static_cast<const unsigned char*>(cr) : line_end;
      return Get();
    }
    if (after == '*') {
      ++next_;
      for (;;) {
        const void* star = std::memchr(next_, '*', end_ - next_);
        if (star == nullptr) {
          next_ = end_;
          return EOF;
        }
        next_ = static_cast<const unsigned char*>(star) + 1;
        if (next_ < end_ && *next_ == '/') {
          ++next_;
          return ' ';
        }
      }
    }
    return c;
  }

  // Signs that, written twice without the white space that stood between
  // them, make another token: "a + +b" is not "a++b", "a - -b" is not
  // "a--b", and "a / /b/" would become a line comment. Other pairs of signs
  // ("*-", "+-", "*/") read the same joined.
  static bool WouldMerge(int c) { return c == '+' || c == '-' || c == '/'; }

  static bool IsPlain(int c) { return c >= 0 && kPlain[c]; }

  // Emits A and the run of plain characters from B on, up to the last
  // plain one, which is left in A; what the one-step path does for each of
  // them, with the last two characters read (A, then the new B) remembered
  // as it would.
  void EmitPlainRun() {
    const unsigned char* run = next_;
    while (run < end_ && kPlain[*run]) ++run;
    out_.Reserve(static_cast<size_t>(run - next_) + 2);
    out_.Put(a_);
    a_ = b_;
    if (run > next_) {
      out_.Put(a_);
      out_.Append(reinterpret_cast<const char*>(next_), run - next_ - 1);
      a_ = run[-1];
    }
    next_ = run;
    previous_ = a_;
    FetchNext();
  }

  // Drops the run of spaces (and the control characters read as spaces)
  // that B starts, as dropping B one at a time would.
  void SkipSpaces() {
    while (next_ < end_ && kClass[*next_] == ' ') ++next_;
  }

  // The minifier's three actions on A and B. EmitA writes A, then drops it.
  void EmitA() {
    if (IsPlain(a_) && IsPlain(b_)) return EmitPlainRun();
    out_.Reserve(2);
    out_.Put(a_);
    if (a_ == b_ && WouldMerge(a_) && (before_previous_ == ' ' || before_previous_ == '\n')) out_.Put(before_previous_);
    DropA();
  }

  // A takes B's place (a quote copies its whole string, a backtick its whole
  // template literal), and a new B is read.
  void DropA() {
    a_ = b_;
    if ((a_ == '\'' || a_ == '"') && !CopyString()) return;
    if (a_ == '`' && !CopyTemplate()) return;
    FetchNext();
  }

  // B is dropped; with it every space that follows, as each would be.
  void DropB() {
    if (b_ == ' ') SkipSpaces();
    FetchNext();
  }

  // A new B; a "/" after one of the characters that open a regular
  // expression copies the whole literal.
  void FetchNext() {
    b_ = Next();
    if (b_ == '/' && OpensRegularExpression(a_)) {
      if (!CopyRegularExpression()) return;
      b_ = Next();
    }
  }

  // Copies the string literal that starts with the quote in A; A ends on
  // the closing quote. Inside, every byte goes out as it is, except that
  // control characters are written as the minifier reads them.
  bool CopyString() {
    const int quote = a_;
    out_.Reserve(1);
    out_.Put(quote);
    for (;;) {
      const unsigned char* start = next_;
      while (next_ < end_ && *next_ != quote && *next_ != '\\' && *next_ >= ' ') ++next_;
      out_.Append(reinterpret_cast<const char*>(start), next_ - start);
      a_ = Get();
      if (a_ == quote) return true;
      out_.Reserve(2);
      if (a_ == '\\') {
        out_.Put(a_);
        a_ = Get();
        if (a_ == EOF) return Fail();
        out_.Put(a_);
        continue;
      }
      if (a_ == EOF) return Fail();
      out_.Put(a_);
    }
  }

  // Copies A and the literal that starts with the "/" in B up to and
  // including its closing "/", which is left in A. A "/" inside a character
  // class ("[...]") does not close the literal. Line breaks are copied like
  // any other character: only the end of the input leaves it open.
  bool CopyRegularExpression() {
    out_.Reserve(2);
    out_.Put(a_);
    out_.Put(b_);
    for (;;) {
      a_ = Get();
      if (a_ == '/') return true;
      out_.Reserve(2);
      if (a_ == '[') {
        if (!CopyCharacterClass()) return false;
      } else if (a_ == '\\') {
        out_.Put(a_);
        a_ = Get();
      }
      if (a_ == EOF) return Fail();
      out_.Put(a_);
    }
  }

  // From the "[" in A to the "]" that closes the class, left in A. A class
  // never spans lines, so a line break (left in A) ends it too: what looked
  // like a literal was a division after a line break, and its next "/" ends
  // the copy as in a literal without a class.
  bool CopyCharacterClass() {
    for (;;) {
      out_.Reserve(2);
      out_.Put(a_);
      a_ = Get();
      if (a_ == ']' || a_ == '\n') return true;
      if (a_ == '\\') {
        out_.Put(a_);
        a_ = Get();
      }
      if (a_ == EOF) return Fail();
    }
  }

  // Copies the template literal that starts with the backtick in A, byte for
  // byte, up to its closing backtick, left in A. A substitution ("${...}")
  // is copied as it stands too: it ends at the "}" that balances its "{",
  // and the strings, template literals, comments and regular expressions
  // inside it are skipped whole, so that a brace or backtick in them ends
  // nothing. `frames_` holds what is open, innermost last.
  bool CopyTemplate() {
    out_.Reserve(1);
    out_.Put('`');
    frames_.assign(1, kTemplateText);
    while (!frames_.empty()) {
      if (next_ == end_) return Fail();
      const bool copied = frames_.back() == kTemplateText ? CopyTemplateText() : CopySubstitutionPart();
      if (!copied) return Fail();
    }
    a_ = '`';
    return true;
  }

  // A frame is the text of a template literal, or a substitution with its
  // number of open braces.
  static constexpr int kTemplateText = 0;

  // Up to and including the next backtick, escape or "${" of a template's
  // text; a backtick closes the template, a "${" opens a substitution.
  bool CopyTemplateText() {
    const unsigned char* start = next_;
    while (next_ < end_ && *next_ != '`' && *next_ != '\\' && *next_ != '$') ++next_;
    out_.Append(reinterpret_cast<const char*>(start), next_ - start);
    if (next_ == end_) return false;
    const int c = *next_++;
    if (c == '`') {
      frames_.pop_back();
      substitution_last_ = '`';
      // The closing backtick of the whole literal is left in A, to be
      // written as A is.
      if (frames_.empty()) return true;
    }
    out_.Reserve(2);
    out_.Put(c);
    if (c == '\\') {
      if (next_ == end_) return false;
      out_.Put(*next_++);
    } else if (c == '$' && next_ < end_ && *next_ == '{') {
      out_.Put(*next_++);
      frames_.push_back(1);
      substitution_last_ = '{';
    }
    return true;
  }

  // One token's worth of a substitution: a brace, a nested literal or
  // comment whole, or one other character. `substitution_last_` is the last
  // character that was not white space, which tells a regular expression
  // from a division as FetchNext does.
  bool CopySubstitutionPart() {
    const int c = *next_++;
    out_.Reserve(1);
    out_.Put(c);
    switch (c) {
      case '{':
        ++frames_.back();
        break;
      case '}':
        if (--frames_.back() == 0) frames_.pop_back();
        break;
      case '`':
        frames_.push_back(kTemplateText);
        break;
      case '\'':
      case '"':
        if (!CopyRawUpTo(c)) return false;
        break;
      case '/':
        if (next_ < end_ && *next_ == '/') {
          CopyRawLineComment();
          return true;
        }
        if (next_ < end_ && *next_ == '*') {
          if (!CopyRawBlockComment()) return false;
          return true;
        }
        if (OpensRegularExpression(substitution_last_) && !CopyRawUpTo('/')) return false;
        break;
      default:
        if (Classify(c) == ' ' || Classify(c) == '\n') return true;
    }
    substitution_last_ = c;
    return true;
  }

  // The rest of a string or regular expression whose opening character was
  // copied, through its closing one; an escape copies the character after
  // it, and a "/" inside a regular expression's class ("[...]") closes
  // nothing.
  bool CopyRawUpTo(int closing) {
    bool in_class = false;
    for (;;) {
      if (next_ == end_) return false;
      const int c = *next_++;
      out_.Reserve(2);
      out_.Put(c);
      if (c == '\\') {
        if (next_ == end_) return false;
        out_.Put(*next_++);
      } else if (closing == '/' && c == '[') {
        in_class = true;
      } else if (in_class && c == ']') {
        in_class = false;
      } else if (c == closing && !in_class) {
        return true;
      }
    }
  }

  void CopyRawLineComment() {
    const unsigned char* start = next_;
    while (next_ < end_ && *next_ != '\n' && *next_ != '\r') ++next_;
    out_.Append(reinterpret_cast<const char*>(start), next_ - start);
  }

  bool CopyRawBlockComment() {
    const unsigned char* start = next_;
    const void* close = memmem(next_ + 1, end_ - next_ - 1, "*/", 2);
    if (close == nullptr) return false;
    next_ = static_cast<const unsigned char*>(close) + 2;
    out_.Append(reinterpret_cast<const char*>(start), next_ - start);
    return true;
  }

  bool Fail() {
    failed_ = true;
    a_ = EOF;
    return false;
  }

  const unsigned char* next_;
  const unsigned char* const end_;
  Output& out_;
  int a_ = '\n';
  int b_ = EOF;
  bool failed_ = false;
  // The last two characters Next() returned: they tell whether white space
  // stood between two operators.
  int previous_ = EOF;
  int before_previous_ = EOF;
  std::vector<int> frames_;  // CopyTemplate's open template texts and substitutions
  int substitution_last_ = '{';
};

}  // namespace

int JsMinText(std::string_view input, std::string* output) {
  Output out(*output, input.size());
  return Minifier(input, out).Run();
}

int JsMin(JsMinState& state) {
  std::string input;
  char piece[64 * 1024];
  size_t got;
  while ((got = std::fread(piece, 1, sizeof piece, state.input)) != 0) input.append(piece, got);
  std::string output;
  const int result = JsMinText(input, &output);
  std::fwrite(output.data(), 1, output.size(), state.output);
  state.a = state.b = state.lookahead = EOF;
  return result;
}
