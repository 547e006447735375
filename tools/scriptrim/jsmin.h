#pragma once
// JSMin: removes comments and needless white space from JavaScript while
// keeping strings, regular-expression literals and the line breaks that
// automatic semicolon insertion depends on.
//
// The caller owns both streams and keeps them open for the call; JsMin
// neither closes nor flushes them. One state belongs to one run on one
// thread; separate runs share nothing.

#include <cstdio>

struct JsMinState {
  int a = '\n';  // the character being emitted
  int b = EOF;   // the character after it
  std::FILE* input = nullptr;
  std::FILE* output = nullptr;
  int lookahead = EOF;  // one pushed-back character, EOF when none
};

// Minifies state.input into state.output. Returns 0 when the input was read
// to its end (an unterminated comment simply ends the input), -1 when a
// string or regular-expression literal is not closed; what was written up to
// that point stays in the output.
int JsMin(JsMinState& state);
