#pragma once
// JSMin: removes comments and needless white space from JavaScript while
// keeping strings, regular-expression literals and the line breaks that
// automatic semicolon insertion depends on.
//
// The minifier works on a buffer; the stream form reads its whole input
// first. One call is one run on one thread; separate runs share nothing.

#include <cstdio>
#include <string>
#include <string_view>

// Minifies `input` into `*output` (replacing what it held). Returns 0 when
// the input was read to its end (an unterminated comment simply ends the
// input), -1 when a string or regular-expression literal is not closed;
// `*output` then holds what was written up to that point.
int JsMinText(std::string_view input, std::string* output);

// The stream form. The caller owns both streams and keeps them open for the
// call; JsMin neither closes nor flushes them. A read error counts as the
// end of the input: the caller checks ferror.
struct JsMinState {
  int a = '\n';  // the character being emitted
  int b = EOF;   // the character after it
  std::FILE* input = nullptr;
  std::FILE* output = nullptr;
  int lookahead = EOF;  // one pushed-back character, EOF when none
};

// Minifies state.input into state.output, with the results of JsMinText.
int JsMin(JsMinState& state);
