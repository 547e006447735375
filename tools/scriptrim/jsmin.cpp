#include "tools/scriptrim/jsmin.h"

namespace {

// Characters that may belong to an identifier or a number: white space
// between two of them must stay. Bytes above 126 are taken as letters so that
// UTF-8 text in names survives.
bool IsAlphanumeric(int c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$' ||
         c == '\\' || c > 126;
}

// After one of these a "/" cannot be a division, so it opens a regular
// expression.
bool OpensRegularExpression(int c) {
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

class Minifier {
 public:
  explicit Minifier(JsMinState& state) : s_(state) {}

  int Run() {
    s_.a = '\n';
    Act(kFetchNext);
    while (s_.a != EOF && !failed_) Step();
    return failed_ ? -1 : 0;
  }

 private:
  // What to do with A and B: emit A and move on; drop A and move on; or
  // drop B and fetch a new one.
  enum Action { kEmitA = 1, kDropA = 2, kFetchNext = 3 };

  void Step() {
    const int a = s_.a, b = s_.b;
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
  int Get() {
    int c = s_.lookahead;
    s_.lookahead = EOF;
    if (c == EOF) c = std::fgetc(s_.input);
    if (c >= ' ' || c == '\n' || c == EOF) return c;
    if (c == '\r') return '\n';
    return ' ';
  }

  int Peek() {
    s_.lookahead = Get();
    return s_.lookahead;
  }

  void Put(int c) { std::fputc(c, s_.output); }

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
      for (;;) {
        const int d = Get();
        if (d <= '\n') return d;
      }
    }
    if (after == '*') {
      Get();
      for (;;) {
        const int d = Get();
        if (d == EOF) return EOF;
        if (d == '*' && Peek() == '/') {
          Get();
          return ' ';
        }
      }
    }
    return c;
  }

  static bool IsArithmetic(int c) { return c == '+' || c == '-' || c == '*' || c == '/'; }

  void Act(Action action) {
    if (action == kEmitA) {
      Put(s_.a);
      // "a + +b" and "a - -b" must not run together into "++" or "--".
      if ((before_previous_ == ' ' || before_previous_ == '\n') && IsArithmetic(s_.a) && IsArithmetic(s_.b))
        Put(before_previous_);
    }
    if (action == kEmitA || action == kDropA) {
      s_.a = s_.b;
      if ((s_.a == '\'' || s_.a == '"') && !CopyString()) return;
    }
    s_.b = Next();
    if (s_.b == '/' && OpensRegularExpression(s_.a)) {
      if (!CopyRegularExpression()) return;
      s_.b = Next();
    }
  }

  // Copies the string literal that starts with the quote in A; A ends on
  // the closing quote.
  bool CopyString() {
    const int quote = s_.a;
    for (;;) {
      Put(s_.a);
      s_.a = Get();
      if (s_.a == quote) return true;
      if (s_.a == '\\') {
        Put(s_.a);
        s_.a = Get();
      }
      if (s_.a == EOF) return Fail();
    }
  }

  // Copies A and the literal that starts with the "/" in B up to and
  // including its closing "/", which is left in A.
  bool CopyRegularExpression() {
    Put(s_.a);
    Put(s_.b);
    for (;;) {
      s_.a = Get();
      if (s_.a == '/') return true;
      if (s_.a == '\\') {
        Put(s_.a);
        s_.a = Get();
      } else if (s_.a <= '\n') {
        return Fail();
      }
      if (s_.a == EOF) return Fail();
      Put(s_.a);
    }
  }

  bool Fail() {
    failed_ = true;
    s_.a = EOF;
    return false;
  }

  JsMinState& s_;
  bool failed_ = false;
  // The last two characters Next() returned: they tell whether white space
  // stood between two operators.
  int previous_ = EOF;
  int before_previous_ = EOF;
};

}  // namespace

int JsMin(JsMinState& state) { return Minifier(state).Run(); }
