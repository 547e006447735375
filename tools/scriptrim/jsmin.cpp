#include "tools/scriptrim/jsmin.h"

#include <cstring>
#include <memory>

namespace {

// Characters that may belong to an identifier or a number: white space
// between two of them must stay. Bytes above 126 are taken as letters so that
// UTF-8 text in names survives.
constexpr bool IsAlphanumeric(int c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$' ||
         c == '\\' || c > 126;
}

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

// The output grows in one buffer; every step writes at most a few bytes, so
// room is made once per step instead of once per byte.
class Output {
 public:
  explicit Output(size_t expected) { Grow(expected + 64); }
  void Reserve(size_t bytes) {
    if (static_cast<size_t>(end_ - next_) < bytes) Grow(2 * Capacity() + bytes);
  }
  void Put(int c) { *next_++ = static_cast<char>(c); }
  void Append(const char* bytes, size_t length) {
    Reserve(length);
    std::memcpy(next_, bytes, length);
    next_ += length;
  }
  std::string_view Text() const { return {buffer_.get(), static_cast<size_t>(next_ - buffer_.get())}; }

 private:
  size_t Capacity() const { return static_cast<size_t>(end_ - buffer_.get()); }
  void Grow(size_t capacity) {
    const size_t used = next_ - buffer_.get();
    std::unique_ptr<char[]> bigger(new char[capacity]);
    if (used > 0) std::memcpy(bigger.get(), buffer_.get(), used);
    buffer_ = std::move(bigger);
    next_ = buffer_.get() + used;
    end_ = buffer_.get() + capacity;
  }
  std::unique_ptr<char[]> buffer_;
  char* next_ = nullptr;
  char* end_ = nullptr;
};

class Minifier {
 public:
  Minifier(std::string_view input, Output& output)
      : next_(reinterpret_cast<const unsigned char*>(input.data())), end_(next_ + input.size()), out_(output) {}

  int Run() {
    a_ = '\n';
    Act(kFetchNext);
    while (a_ != EOF && !failed_) Step();
    return failed_ ? -1 : 0;
  }

 private:
  // What to do with A and B: emit A and move on; drop A and move on; or
  // drop B and fetch a new one.
  enum Action { kEmitA = 1, kDropA = 2, kFetchNext = 3 };

  void Step() {
    const int a = a_, b = b_;
    if (a == ' ') {
      Act(IsAlphanumeric(b) ? kEmitA : kDropA);
    } else if (a == '\n') {
      switch (b) {
        case '{':
        case '[':
        case '(':
        case '+':
        case '-':
          Act(kEmitA);
          break;
        case ' ':
          Act(kFetchNext);
          break;
        default:
          Act(IsAlphanumeric(b) ? kEmitA : kDropA);
      }
    } else if (b == ' ') {
      Act(IsAlphanumeric(a) ? kEmitA : kFetchNext);
    } else if (b == '\n') {
      switch (a) {
        case '}':
        case ']':
        case ')':
        case '+':
        case '-':
        case '"':
        case '\'':
          Act(kEmitA);
          break;
        default:
          Act(IsAlphanumeric(a) ? kEmitA : kFetchNext);
      }
    } else {
      Act(kEmitA);
    }
  }

  // Control characters other than the line break count as spaces; a CR is a
  // line break.
  static int Classify(int c) {
    if (c >= ' ' || c == '\n') return c;
    if (c == '\r') return '\n';
    return ' ';
  }
  int Get() { return next_ < end_ ? Classify(*next_++) : EOF; }
  int Peek() const { return next_ < end_ ? Classify(*next_) : EOF; }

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
      while (next_ < end_ && *next_ != '\n' && *next_ != '\r') ++next_;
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

  static bool IsArithmetic(int c) { return c == '+' || c == '-' || c == '*' || c == '/'; }

  void Act(Action action) {
    if (action == kEmitA) {
      out_.Reserve(2);
      out_.Put(a_);
      // "a + +b" and "a - -b" must not run together into "++" or "--".
      if ((before_previous_ == ' ' || before_previous_ == '\n') && IsArithmetic(a_) && IsArithmetic(b_))
        out_.Put(before_previous_);
    }
    if (action == kEmitA || action == kDropA) {
      a_ = b_;
      if ((a_ == '\'' || a_ == '"') && !CopyString()) return;
    }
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
  // class ("[...]") does not close the literal.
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
      } else if (a_ <= '\n') {
        return Fail();
      }
      if (a_ == EOF) return Fail();
      out_.Put(a_);
    }
  }

  // From the "[" in A to the "]" that closes the class, left in A.
  bool CopyCharacterClass() {
    for (;;) {
      out_.Reserve(2);
      out_.Put(a_);
      a_ = Get();
      if (a_ == ']') return true;
      if (a_ == '\\') {
        out_.Put(a_);
        a_ = Get();
      } else if (a_ == '\n') {
        return Fail();
      }
      if (a_ == EOF) return Fail();
    }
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
};

}  // namespace

int JsMinText(std::string_view input, std::string* output) {
  Output out(input.size());
  const int result = Minifier(input, out).Run();
  output->assign(out.Text());
  return result;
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
