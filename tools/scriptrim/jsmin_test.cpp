/*
 * Feeds JavaScript snippets through the stream form of the minifier and compares both the text
 * written and the return code. The one test body hands a row's source to a helper, which wraps it
 * in an in-memory input stream, collects the output in a second one and returns text and code
 * together. Two tables supply the rows, one for general syntax and one for template literals, so a
 * new behaviour needs a new row rather than new code.
 */
#include "tools/scriptrim/jsmin.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// What one run produced; the text counts on failure too, since it holds what was written up to
// that point.
struct Minified {
  int code;
  std::string text;
};

// Runs JsMin on memory streams. The input stream reads straight from the bytes of source, so
// source has to stay alive and unchanged until that stream is closed. The const_cast is there
// because fmemopen takes a non-const pointer; mode "r" does not write through it.
Minified Minify(const std::string& source) {
  // fmemopen refuses an empty buffer.
  std::FILE* input = source.empty() ? std::fopen("/dev/null", "r")
                                    : fmemopen(const_cast<char*>(source.data()), source.size(), "r");
  char* buffer = nullptr;
  size_t size = 0;
  // open_memstream grows the buffer as needed and stores its address and length through these two
  // pointers, but the values can be relied on only after a flush or close.
  std::FILE* output = open_memstream(&buffer, &size);
  // A fresh state per run keeps the default a, b and lookahead, so nothing carries over from an
  // earlier case.
  JsMinState state;
  state.input = input;
  state.output = output;
  const int code = JsMin(state);
  // Must come before buffer and size are read: JsMin does not flush, and closing brings both up to
  // date. The buffer itself outlives the stream.
  std::fclose(output);
  std::fclose(input);
  Minified result{code, std::string(buffer, size)};
  // The buffer comes from malloc and is left to the caller, so it is freed once the string has its
  // copy.
  std::free(buffer);
  return result;
}

struct Case {
  // Becomes the last part of the test's name, so it must be unique within its table and made of
  // letters, digits or underscores.
  const char* name;
  std::string source;
  std::string expected;  // the minifier always starts its output with a line break
  // 0 when the input is read to its end, even inside an open block comment in plain code; -1 when
  // a string, regular expression or template is left open.
  int code;
};

class JsMinCases : public testing::TestWithParam<Case> {};

// Both checks are non-fatal, so a wrong text does not hide a wrong code.
TEST_P(JsMinCases, Minifies) {
  const Minified result = Minify(GetParam().source);
  EXPECT_EQ(result.text, GetParam().expected);
  EXPECT_EQ(result.code, GetParam().code);
}

// The empty first argument leaves these tests without a prefix, unlike the Templates table below.
// The rows show which line breaks survive: in BracesAndStatements those after "{" and ";" go,
// while the one after "}" stays because a statement may end there. In CrLfIsOneLineBreak the two
// CR LF pairs between a and b shrink to one line break and the pair at the end disappears.
// EmptyInput is the one row whose output lacks the leading line break.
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

// Template literals are copied byte for byte, their substitutions ("${...}")
// included, as strings are; the code around them is minified as usual.
INSTANTIATE_TEST_SUITE_P(
    Templates, JsMinCases,
    testing::Values(
        Case{"SlashesInAnAddress", "var url = `http://example.com/${base}`;\nconsole.log(url);",
             "\nvar url=`http://example.com/${base}`;console.log(url);", 0},
        Case{"CommentMarksAreText", "t = `/* a */  // b`;  // c", "\nt=`/* a */  // b`;", 0},
        Case{"QuotesAreText", "t = `it's \"${n}\" o'clock`;", "\nt=`it's \"${n}\" o'clock`;", 0},
        Case{"EscapedBacktickAndDollar", "t = `a\\`b\\${c}\\\\`;", "\nt=`a\\`b\\${c}\\\\`;", 0},
        Case{"WhiteSpaceAndLineBreaksStay", "t = `a  \t\n\r  b`  ;", "\nt=`a  \t\n\r  b`;", 0},
        Case{"NestedBracesInASubstitution", "t = `${ {a: {b: 1}}.a.b }` + 1;",
             "\nt=`${ {a: {b: 1}}.a.b }`+1;", 0},
        Case{"StringsInASubstitutionHideBracesAndBackticks", "t = `${ f('}`', \"`{\") } x`;",
             "\nt=`${ f('}`', \"`{\") } x`;", 0},
        Case{"NestedTemplates", "t = `a${ `b${ `c${d}` }` }e` ;", "\nt=`a${ `b${ `c${d}` }` }e`;", 0},
        Case{"CommentsInASubstitutionAreCopied", "t = `${ a /* } ` */ + b // } `\n }`;",
             "\nt=`${ a /* } ` */ + b // } `\n }`;", 0},
        Case{"RegexInASubstitution", "t = `${ s.replace(/[`}]/g, '') }`;",
             "\nt=`${ s.replace(/[`}]/g, '') }`;", 0},
        Case{"DivisionInASubstitution", "t = `${ a / b }/${ c }`;", "\nt=`${ a / b }/${ c }`;", 0},
        Case{"DollarWithoutBrace", "t = `$5 $ {x} $`;", "\nt=`$5 $ {x} $`;", 0},
        Case{"TaggedTemplate", "html `<p>${ x }</p>` ;", "\nhtml`<p>${ x }</p>`;", 0},
        Case{"DivisionAfterATemplate", "x = `${a}` / 2 / b;", "\nx=`${a}`/2/b;", 0},
        // Semicolon insertion may need the line break after a template.
        Case{"LineBreakAfterATemplateStays", "a = `x`\nb = 1", "\na=`x`\nb=1", 0},
        Case{"ArrowFunctionsAndClasses",
             "const f = (a, b) => ({ a, b });\nclass A extends B {\n  static x = `y`;\n  #p = 1;\n}\n",
             "\nconst f=(a,b)=>({a,b});class A extends B{static x=`y`;#p=1;}", 0},
        Case{"ModuleSyntax", "import { a as b } from './m.js';\nexport default `t`;\n",
             "\nimport{a as b}from'./m.js';export default`t`;", 0},
        Case{"OpenTemplateFails", "t = `abc", "\nt=`abc", -1},
        Case{"OpenSubstitutionFails", "t = `a${ {b} ", "\nt=`a${ {b} ", -1},
        Case{"OpenStringInASubstitutionFails", "t = `${ 'a` }", "\nt=`${ 'a` }", -1},
        Case{"OpenCommentInASubstitutionFails", "t = `${ a /* }` ", "\nt=`${ a /", -1},
        Case{"EscapeAtTheEndFails", "t = `a\\", "\nt=`a\\", -1}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
