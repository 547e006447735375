/*
 * Checks locator paths from text to steps and back: splitting at dots, parsing frame paths and
 * keyed element paths, parsing a whole ActionLocator, and writing a frame path out again. The
 * table-driven cases build a new CDomLocator for each path, so no case sees steps left by another.
 * Expected lists come from small step helpers and are compared through LocatorStep's defaulted
 * equality. The last test covers ActionLocator's own pair list instead.
 */
#include "script/dom_locator.h"

#include <gtest/gtest.h>

#include "script/action.h"

namespace dom_tree {
namespace {

using Steps = LocatorSteps;

// Equality compares kind, index and text, so an id step must carry index 0 to match a parsed one.
LocatorStep Id(const char* text) { return {LocatorStep::kId, 0, text}; }
LocatorStep Name(const char* text, int index) { return {LocatorStep::kName, index, text}; }
LocatorStep Tag(const char* text, int index) { return {LocatorStep::kTag, index, text}; }

TEST(DomLocatorTest, SplitsOnlyBetweenACloseAndAStepLetter) {
  using Texts = std::vector<std::string>;
  EXPECT_EQ(CDomLocator::SplitLocatorPath(""), Texts{});
  EXPECT_EQ(CDomLocator::SplitLocatorPath("T(FRAME[0]).I(a.b)"), (Texts{"T(FRAME[0])", "I(a.b)"}));
  EXPECT_EQ(CDomLocator::SplitLocatorPath("I(x).T(A[0]).N(b[1])"), (Texts{"I(x)", "T(A[0])", "N(b[1])"}));
  // Nothing splits here: the first dot has x after it, the second has x before it, and the last
  // has no letter after it.
  EXPECT_EQ(CDomLocator::SplitLocatorPath("I(a).x.T(B[0])."), Texts{"I(a).x.T(B[0])."});
  EXPECT_EQ(CDomLocator::SplitLocatorPath("I(a).x).T(B[0])."), (Texts{"I(a).x)", "T(B[0])."}));
  EXPECT_EQ(CDomLocator::SplitLocatorPath("I(a).i(b)"), (Texts{"I(a).i(b)"}));
}

TEST(DomLocatorTest, FramePathsParseToTheirSteps) {
  struct Case {
    const char* path;
    Steps steps;
  };
  // Indexes follow atoi: x reads as 0, 12a as 12, and 99999999999 stops at 2147483647, the largest
  // 32-bit int. Empty ids and names are accepted in a frame path, and the leading T(FRAME[0]) adds
  // no step.
  const Case cases[] = {
      {"T(FRAME[0])", {}},
      {"T(FRAME[0]).I(main)", {Id("main")}},
      {"T(FRAME[0]).N(content[1]).T(FRAME[0])", {Name("content", 1), Tag("FRAME", 0)}},
      {"T(FRAME[0]).I(a.b)", {Id("a.b")}},
      {"T(FRAME[0]).I(x).I(y)", {Id("x"), Id("y")}},
      {"T(FRAME[0]).N(top[x])", {Name("top", 0)}},
      {"T(FRAME[0]).T(FRAME[12a])", {Tag("FRAME", 12)}},
      {"T(FRAME[0]).T(IFRAME[99999999999])", {Tag("IFRAME", 2147483647)}},
      {"T(FRAME[0]).I()", {Id("")}},
      {"T(FRAME[0]).N([3])", {Name("", 3)}},
      {"T(FRAME[0]).I(a[b)", {Id("a[b")}},
  };
  for (const Case& c : cases) {
    CDomLocator locator;
    ASSERT_TRUE(locator.ParseFramePath(c.path)) << c.path;
    EXPECT_EQ(locator.frame_steps, c.steps) << c.path;
  }
}

TEST(DomLocatorTest, MalformedFramePathsAreRefusedAndKeepTheOldSteps) {
  // The root must match exactly, with its case, index 0 and no leading space. The path with
  // I(ok).N(bad) has a valid step before the bad one, and even that step must not reach
  // frame_steps.
  const char* refused[] = {
      "",
      "T(FRAME[1])",
      "t(frame[0])",
      " T(FRAME[0])",
      "T(FRAME[0]).N(top)",
      "T(FRAME[0]).X(a)",
      "T(FRAME[0]).I(",
      "T(FRAME[0]).I",
      "T(FRAME[0]).T(FRAME[0]x)",
      "T(FRAME[0]).I(ok).N(bad)",
      "T(FRAME[0]).N(a]",
  };
  for (const char* path : refused) {
    CDomLocator locator;
    locator.frame_steps = {Id("kept")};
    EXPECT_FALSE(locator.ParseFramePath(path)) << path;
    EXPECT_EQ(locator.frame_steps, Steps{Id("kept")}) << path;
  }
}

TEST(DomLocatorTest, ElementPathsFillTheListOfTheirKey) {
  CDomLocator locator;
  EXPECT_TRUE(locator.ParseElementPath("Hierarchy", "T(HTML[0]).T(BODY[0]).T(DIV[2])"));
  EXPECT_TRUE(locator.ParseElementPath("ID", "I(x).T(DIV[0])"));
  EXPECT_TRUE(locator.ParseElementPath("Name", "N(q[1])"));
  EXPECT_EQ(locator.hierarchy_steps, (Steps{Tag("HTML", 0), Tag("BODY", 0), Tag("DIV", 2)}));
  EXPECT_EQ(locator.id_steps, (Steps{Id("x"), Tag("DIV", 0)}));
  EXPECT_EQ(locator.name_steps, (Steps{Name("q", 1)}));
}

TEST(DomLocatorTest, RefusedElementPathsAddNothing) {
  struct Case {
    const char* key;
    const char* path;
  };
  // Keys match by exact case, so id is refused although ID is known. The id a[b, accepted in a
  // frame path, is refused in an element path.
  const Case refused[] = {
      {"Hierarchy", "T(BODY[0])"},
      {"ID", "I(x).I(y)"},
      {"Hierarchy", "T(HTML[0]).N(a[0])"},
      {"Hierarchy", "T(HTML[0]).T(BODY[0]).T(DIV)"},
      {"ID", "I(a[b)"},
      {"ID", ""},
      {"URL", "I(x)"},
      {"id", "I(x)"},
      {"Name", "N(q)"},
      {"Hierarchy", "T(HTML[0]).T(BODY[0]).I(x)"},
  };
  for (const Case& c : refused) {
    CDomLocator locator;
    EXPECT_FALSE(locator.ParseElementPath(c.key, c.path)) << c.key << " " << c.path;
    EXPECT_TRUE(locator.hierarchy_steps.empty() && locator.id_steps.empty() && locator.name_steps.empty())
        << c.key << " " << c.path;
  }
}

TEST(DomLocatorTest, ALocatorAppendsThePairsThatParseInTheirOrder) {
  script_manager::ActionLocator locator;
  locator.SetLocatorWindow(2);
  locator.SetLocatorFrame("T(FRAME[0]).I(main)");
  // Refused for its second id step, so I(good) becomes the front of the list, the step the lookup
  // reads.
  locator.AddLocatorPair("ID", "I(x).I(y)");
  locator.AddLocatorPair("ID", "I(good)");
  locator.AddLocatorPair("URL", "http://example.com/");
  locator.AddLocatorPair("Hierarchy", "T(HTML[0]).T(BODY[0])");
  locator.AddLocatorPair("ID", "I(second).T(A[1])");
  locator.AddLocatorPair("Hierarchy", "T(HTML[0]).T(HEAD[0])");
  locator.AddLocatorPair("Hierarchy", "T(HTML[0]).T(P)");
  std::shared_ptr<CDomLocator> parsed = CDomLocator::ParseActionLocator(locator);
  ASSERT_NE(parsed, nullptr);
  EXPECT_EQ(parsed->window, 2);
  EXPECT_EQ(parsed->frame_steps, Steps{Id("main")});
  EXPECT_EQ(parsed->id_steps, (Steps{Id("good"), Id("second"), Tag("A", 1)}));
  EXPECT_EQ(parsed->hierarchy_steps,
            (Steps{Tag("HTML", 0), Tag("BODY", 0), Tag("HTML", 0), Tag("HEAD", 0)}));
  EXPECT_TRUE(parsed->name_steps.empty());

  // A bad frame path voids the whole locator, although its pairs would still parse.
  locator.SetLocatorFrame("T(FRAME[1])");
  EXPECT_EQ(CDomLocator::ParseActionLocator(locator), nullptr);
  script_manager::ActionLocator bare;
  EXPECT_EQ(CDomLocator::ParseActionLocator(bare), nullptr);
}

TEST(DomLocatorTest, WrittenFramePathsParseBackToTheSameSteps) {
  // The texts a.b and x(y) hold characters of the path syntax; they survive because neither puts a
  // dot between a closing parenthesis and a step letter.
  const Steps chains[] = {
      {},
      {Id("main")},
      {Name("content", 1), Tag("FRAME", 2), Id("a.b")},
      {Tag("IFRAME", 12), Name("x(y)", 0)},
  };
  for (const Steps& chain : chains) {
    CDomLocator written;
    written.window = 3;
    written.frame_steps = chain;
    std::unique_ptr<script_manager::ActionLocator> locator = written.WriteActionLocator();
    EXPECT_EQ(locator->window(), 3);
    EXPECT_EQ(locator->GetLocatorPairCount(), 0);
    CDomLocator read;
    ASSERT_TRUE(read.ParseFramePath(locator->GetLocatorFrame())) << locator->GetLocatorFrame();
    EXPECT_EQ(read.frame_steps, chain) << locator->GetLocatorFrame();
  }
  CDomLocator top;
  EXPECT_EQ(top.WriteFramePath(), "T(FRAME[0])");
  // Aggregate initialization follows the declaration order of the fields: window, frame,
  // hierarchy, id, name. Reordering them in CDomLocator would shift these values.
  EXPECT_EQ((CDomLocator{0, {Name("n", 4), Id("i")}, {}, {}, {}}).WriteFramePath(),
            "T(FRAME[0]).N(n[4]).I(i)");
}

TEST(ActionLocatorTest, PairsOutsideTheListAreEmptyAndChangesReachTheAction) {
  script_manager::ActionLocator free_standing;
  free_standing.AddLocatorPair("ID", "I(a)");
  // With one pair stored, -1 and 1 lie just outside the list on either side; both give an empty
  // pair instead of failing.
  EXPECT_EQ(free_standing.GetLocatorPair(-1), script_manager::LocatorPair{});
  EXPECT_EQ(free_standing.GetLocatorPair(1), script_manager::LocatorPair{});
  EXPECT_EQ(free_standing.GetLocatorPair(0), (script_manager::LocatorPair{"ID", "I(a)"}));

  std::unique_ptr<script_manager::ActionLocator> copy = free_standing.CopyContent();
  EXPECT_EQ(copy->GetLocatorPairCount(), 1);
}

}  // namespace
}  // namespace dom_tree
