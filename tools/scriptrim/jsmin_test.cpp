#include "tools/scriptrim/jsmin.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

struct Minified {
  int code;
  std::string text;
};

Minified Minify(const std::string& source) {
  // fmemopen refuses an empty buffer.
  std::FILE* input = source.empty() ? std::fopen("/dev/null", "r")
                                    : fmemopen(const_cast<char*>(source.data()), source.size(), "r");
  char* buffer = nullptr;
  size_t size = 0;
  std::FILE* output = open_memstream(&buffer, &size);
  JsMinState state;
  state.input = input;
  state.output = output;
  const int code = JsMin(state);
  std::fclose(output);
  std::fclose(input);
  Minified result{code, std::string(buffer, size)};
  std::free(buffer);
  return result;
}

struct Case {
  const char* name;
  std::string source;
  std::string expected;  // the minifier always starts its output with a line break
  int code;
};

class JsMinCases : public testing::TestWithParam<Case> {};

TEST_P(JsMinCases, Minifies) {
  const Minified result = Minify(GetParam().source);
  EXPECT_EQ(result.text, GetParam().expected);
  EXPECT_EQ(result.code, GetParam().code);
}

INSTANTIATE_TEST_SUITE_P(
    , JsMinCases,
    testing::Values(Case{"EmptyInput", "", "", 0},
                    Case{"SpacesAroundOperatorsGo", "var a = 1;\n", "\nvar a=1;", 0},
                    Case{"CommentsGo", "a = 1; // note\n/* block\n */ b = 2;", "\na=1;b=2;", 0},
                    Case{"BracesAndStatements", "if (a) {\n  b();\n}\nc();\n", "\nif(a){b();}\nc();", 0},
                    // Semicolon insertion needs these line breaks.
                    Case{"LineBreakBetweenNames", "return\nx", "\nreturn\nx", 0},
                    Case{"LineBreakBeforeParenthesis", "a\n(b)", "\na\n(b)", 0},
                    Case{"LineBreakAfterIncrement", "a++\nb", "\na++\nb", 0},
                    Case{"LineCommentsEndAtCrOrLf", "a = 1; // x\r\nb = 2 // y\rc\n// last", "\na=1;b=2\nc", 0},
                    Case{"CrLfIsOneLineBreak", "a\r\n\r\nb\r\n", "\na\nb", 0},
                    Case{"ControlCharacterIsASpace", "a\tb", "\na b", 0},
                    Case{"Utf8NamesKeepTheirSpace", "var \xc3\xa9 = 1", "\nvar \xc3\xa9=1", 0},
                    Case{"StringsKeepEverything", "s = \"a // b /* c */  d\";", "\ns=\"a // b /* c */  d\";",
                         0},
                    Case{"EscapedQuoteStaysInString", "s = 'it\\'s  ok';", "\ns='it\\'s  ok';", 0},
                    Case{"RegexAfterEquals", "x = /a b\\/ c/g;", "\nx=/a b\\/ c/g;", 0},
                    Case{"RegexAfterParenthesis", "f( /a b/ )", "\nf(/a b/)", 0},
                    Case{"SlashInsideAClassDoesNotEndTheRegex", "s = s.split(/[/ ]+/g);",
                         "\ns=s.split(/[/ ]+/g);", 0},
                    Case{"EscapedBracketInsideAClass", "x = /[\\]/ ]/;", "\nx=/[\\]/ ]/;", 0},
                    Case{"OpenClassFails", "x = /[abc/", "\nx=/[abc/", -1},
                    Case{"DivisionAfterName", "a = b / c / d", "\na=b/c/d", 0},
                    Case{"DivisionAfterBracket", "x = (a) / 2 / (b)", "\nx=(a)/2/(b)", 0},
                    // Signs join unless they would make "++", "--" or a comment.
                    Case{"SignsJoin", "var n = count * -1; a + -b; c - +d; e / -f; g *\n/h/.test(i)",
                         "\nvar n=count*-1;a+-b;c-+d;e/-f;g*/h/.test(i)", 0},
                    Case{"SignsThatWouldMergeKeepTheirSpace", "a + +b; c - -d; e + ++f; g - --h; i / /j/.k",
                         "\na+ +b;c- -d;e+ ++f;g- --h;i/ /j/.k", 0},
                    Case{"LineBreakBetweenSlashesStays", "a /\n/b/.c", "\na/\n/b/.c", 0},
                    Case{"OpenBlockCommentEndsTheInput", "a = 1; /* never closed", "\na=1;", 0},
                    Case{"OpenStringFails", "s = \"abc", "\ns=\"abc", -1},
                    Case{"OpenRegexFails", "x = /abc", "\nx=/abc", -1},
                    Case{"OpenRegexOverLinesFails", "x = /abc\ny", "\nx=/abc\ny", -1},
                    // A division at the start of a line reads as a literal up to
                    // the next "/", copied as it stands.
                    Case{"DivisionAfterLineBreakIsCopied", "var total = a\n  / b;\nvar half = total / 2;",
                         "\nvar total=a\n/ b;\nvar half = total /2;", 0},
                    Case{"BracketBeforeLineBreakDoesNotHideTheSlash", "var t = a\n  / b[\n  i / 2];",
                         "\nvar t=a\n/ b[\n  i /2];", 0},
                    Case{"LineBreakInsideStringIsCopied", "s = 'a\\\nb\nc';", "\ns='a\\\nb\nc';", 0},
                    Case{"EscapeAtEndOfRegexFails", "x = /abc\\", "\nx=/abc\\", -1}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
