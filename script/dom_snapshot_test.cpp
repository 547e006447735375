/*
 * Builds DomSnapshot trees from saved pages and from small JSON replies made in place, then checks
 * the shape of the tree, the frame paths BuildElementLocator writes, and the node
 * FindLocatedElement returns for a locator. The window number and, where the reply lacks it, the
 * top frame id are set before BuildDomTree. The fixture parses both pages anew for each test, so
 * no tree carries over from one test to the next. Lookup results are mostly compared by backend
 * node id, so the expected numbers belong to these saved files and change when the files do.
 */
#include "script/dom_snapshot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

namespace dom_tree {
namespace {

using script_manager::ActionLocator;

const std::filesystem::path kTestData = SCRIPT_TESTDATA_DIR;

// A file that cannot be opened gives an unreadable stream, and parse then throws; the test fails
// here instead of going on with a null document.
nlohmann::json ReadJson(const char* name) {
  std::ifstream in(kTestData / name);
  return nlohmann::json::parse(in);
}

// Both saved pages: an IFRAME page whose document reply does not name its
// frame (the caller does), and a frameset page whose document does.
class DomSnapshotTest : public ::testing::Test {
 protected:
  // A failed ASSERT in SetUp keeps the test body from running, so the tests may use both trees
  // without checking that they were built.
  void SetUp() override {
    iframes.SetWindow(2);
    iframes.SetTopFrameId("TOP");
    ASSERT_EQ(iframes.BuildDomTree(ReadJson("dom_iframes.json")), DomSnapshot::kBuilt);
    frameset.SetWindow(2);
    ASSERT_EQ(frameset.BuildDomTree(ReadJson("dom_frameset.json")), DomSnapshot::kBuilt);
  }

  DomSnapshot iframes;
  DomSnapshot frameset;
};

// The pairs are a vector, not a map, because their order and repeated keys matter: some cases give
// two ID paths or put Hierarchy before ID.
std::unique_ptr<ActionLocator> Locator(int window, const char* frame,
                                       std::vector<std::pair<const char*, const char*>> paths) {
  auto locator = std::make_unique<ActionLocator>();
  locator->SetLocatorWindow(window);
  locator->SetLocatorFrame(frame);
  for (const auto& [key, path] : paths) locator->AddLocatorPair(key, path);
  return locator;
}

// Folds "no element" into 0, so that a table row can hold hits and misses in one int column.
int FoundId(const ActionLocator& locator, const DomSnapshot& snapshot) {
  const DomNode* found = FindLocatedElement(locator, snapshot);
  return found == nullptr ? 0 : found->backend_node_id;
}

TEST_F(DomSnapshotTest, TheTreeHoldsEveryElementOfEveryFrameDocument) {
  EXPECT_EQ(iframes.element_count(), 28);
  EXPECT_EQ(frameset.element_count(), 22);
  const DomNode* html = iframes.root();
  ASSERT_NE(html, nullptr);
  EXPECT_EQ(html->tag, "HTML");
  EXPECT_EQ(html->child_count, 2);
  const DomNode* body = html->last_child;
  EXPECT_EQ(body->tag, "BODY");
  EXPECT_EQ(body->child_count, 8);
  EXPECT_EQ(body->first_child->child_count, 0) << "text is no element";
  // A frame's only child is the root of its document; a frame without one
  // has none.
  const DomNode* main = body->first_child->next_sibling->next_sibling;
  EXPECT_EQ(main->frame_id, "F-main");
  EXPECT_EQ(main->child_count, 1);
  // The document node itself leaves no record: the frame element is linked straight to the HTML
  // element of its document. The parent link crosses back the same way, so a walk up from inside
  // the frame reaches the frame element.
  EXPECT_EQ(main->first_child->backend_node_id, 12);
  EXPECT_EQ(main->first_child->parent, main);
  EXPECT_EQ(body->last_child->previous_sibling->child_count, 0);
  // Two steps back and one forward must land on the same record, which ties the two sibling links
  // to each other.
  EXPECT_EQ(body->last_child->previous_sibling->previous_sibling->next_sibling,
            body->last_child->previous_sibling);
}

// One snapshot goes through all four refusals, and the last three checks show that it can still be
// asked afterwards: it has no root, finds nothing and gives no locator.
TEST(DomSnapshotBuildTest, RefusesRepliesWithoutADocumentRoot) {
  DomSnapshot snapshot;
  EXPECT_EQ(snapshot.BuildDomTree(nlohmann::json()), DomSnapshot::kNoDocumentGiven);
  EXPECT_EQ(snapshot.BuildDomTree(nlohmann::json::array()), DomSnapshot::kNoDocumentGiven);
  // Node type 9 is a document and 10 a doctype. This reply has a document, but its only child is
  // the doctype, so there is no element to become the root.
  EXPECT_EQ(snapshot.BuildDomTree(nlohmann::json::parse(R"({"root": {"nodeType": 9, "children": [
                {"nodeType": 10, "nodeName": "html"}]}})")),
            DomSnapshot::kNoRootElement);
  // The root is an element (type 1) where a document is expected, so it is refused even though it
  // is named HTML.
  EXPECT_EQ(snapshot.BuildDomTree(nlohmann::json::parse(R"({"root": {"nodeType": 1, "nodeName": "HTML"}})")),
            DomSnapshot::kNoRootElement);
  EXPECT_EQ(snapshot.root(), nullptr);
  EXPECT_EQ(FindLocatedElement(*Locator(0, "T(FRAME[0])", {{"Hierarchy", "T(HTML[0])"}}), snapshot), nullptr);
  EXPECT_EQ(snapshot.BuildElementLocator("MAIN"), nullptr);
}

TEST(DomSnapshotBuildTest, ALargePageTakesOneBlockSizedByTheCount) {
  nlohmann::json body = {{"nodeType", 1}, {"nodeName", "BODY"}, {"children", nlohmann::json::array()}};
  // 4998 DIVs plus HTML and BODY make the 5000 elements expected below.
  for (int i = 0; i < 4998; ++i) body["children"].push_back({{"nodeType", 1}, {"nodeName", "DIV"}});
  // The document node is passed bare here, without the "root" wrapper of the other replies. The
  // child list of HTML is spelled json::array because a brace list around a single json value may
  // be taken for the value itself.
  const nlohmann::json document = {
      {"nodeType", 9},
      {"children", {{{"nodeType", 1}, {"nodeName", "HTML"}, {"children", nlohmann::json::array({body})}}}}};
  DomSnapshot snapshot;
  ASSERT_EQ(snapshot.BuildDomTree(document), DomSnapshot::kBuilt);
  EXPECT_EQ(snapshot.element_count(), 5000);
  EXPECT_EQ(snapshot.pool().BlockCount(), 1);
  // Room for the 5000 elements and 100 more, all in the one block.
  EXPECT_EQ(snapshot.pool().Capacity(), 5100);
  EXPECT_EQ(snapshot.root()->last_child->child_count, 4998);
}

TEST(DomNodePoolTest, HandsOutRecordsInOrderAndGrowsByOneHundred) {
  DomNodePool pool;
  pool.AddBlock(2);
  DomNode* first = pool.Allocate();
  DomNode* second = pool.Allocate();
  // Records of one block lie side by side, in the order they were handed out.
  EXPECT_EQ(second, first + 1);
  // The third record no longer fits the block of two, so a second block of 100 is added: 2 + 100 =
  // 102.
  pool.Allocate();
  EXPECT_EQ(pool.BlockCount(), 2);
  EXPECT_EQ(pool.Capacity(), 102);
  pool.Clear();
  EXPECT_EQ(pool.Capacity(), 0);
}

// Each row with a marker is checked in both directions: from the frame id to its path, then along
// that path back to an element of the same frame's document.
TEST_F(DomSnapshotTest, FramePathsNameEachFrameByIdNameOrPosition) {
  struct Case {
    const DomSnapshot* snapshot;
    const char* frame_id;
    const char* path;    // null: none
    const char* marker;  // an id in that frame's document
  };
  // Each path starts with T(FRAME[0]), the top document. An id gives I(id); a name gives
  // N(name[n]), where n counts the frames of that name, so the second "content" is content[1]. A
  // frame with neither gets its position, and frames with an id or name count there too:
  // F-anonymous comes after main and the two content frames, hence FRAME[3].
  const Case cases[] = {
      {&iframes, "TOP", "T(FRAME[0])", "intro"},
      {&iframes, "F-main", "T(FRAME[0]).I(main)", "user"},
      {&iframes, "F-content-1", "T(FRAME[0]).N(content[0])", "first-content"},
      {&iframes, "F-content-2", "T(FRAME[0]).N(content[1])", nullptr},
      {&iframes, "F-deep", "T(FRAME[0]).N(content[1]).T(FRAME[0])", "deep"},
      {&iframes, "F-anonymous", "T(FRAME[0]).T(FRAME[3])", "link"},
      {&iframes, "F-solo", "T(FRAME[0]).N(solo[0])", nullptr},
      {&iframes, "F-unknown", nullptr, nullptr},
      {&iframes, "", nullptr, nullptr},
      {&frameset, "MAIN", "T(FRAME[0])", nullptr},
      {&frameset, "LEFT", "T(FRAME[0]).T(FRAME[0])", "left"},
      {&frameset, "MIDDLE", "T(FRAME[0]).T(FRAME[1])", nullptr},  // an empty id or name is none
      {&frameset, "MIDDLE-TOP", "T(FRAME[0]).T(FRAME[1]).T(FRAME[0])", "middle-top"},
      {&frameset, "MIDDLE-BOTTOM", "T(FRAME[0]).T(FRAME[1]).I(bottom)", "middle-bottom"},
      {&frameset, "RIGHT", "T(FRAME[0]).T(FRAME[2])", "right"},  // frames of frames do not count
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frame_id);
    std::unique_ptr<ActionLocator> locator = c.snapshot->BuildElementLocator(c.frame_id);
    if (c.path == nullptr) {
      EXPECT_EQ(locator, nullptr);
      continue;
    }
    ASSERT_NE(locator, nullptr);
    EXPECT_EQ(locator->GetLocatorFrame(), c.path);
    EXPECT_EQ(locator->window(), 2);
    // The locator names only the frame, so the ID pair added below is the only element path the
    // lookup can follow.
    EXPECT_EQ(locator->GetLocatorPairCount(), 0);
    if (c.marker == nullptr) continue;
    // The path leads back into the same document.
    locator->AddLocatorPair("ID", std::string("I(") + c.marker + ")");
    const DomNode* found = FindLocatedElement(*locator, *c.snapshot);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(*found->FindAttribute("id"), c.marker);
  }
}

// The frame path picks one document and the search stays inside it: I(user) gives 9 in the top
// document but 14 in the frame "main". An ID pair is tried first, wherever it stands among the
// pairs.
TEST_F(DomSnapshotTest, LookupFollowsTheFramePathThenIdNameOrHierarchy) {
  struct Case {
    const char* name;
    int window;
    const char* frame;
    std::vector<std::pair<const char*, const char*>> paths;
    int found;  // backend node id, 0 for none
  };
  // A hierarchy index counts only children of the step's own tag: DIV[2] passes over the frames in
  // between and gives 36, though the third child of BODY is a frame. Two Hierarchy pairs are
  // joined into one chain, which here asks for an HTML child of the DIV and so finds nothing. When
  // a frame step fails the result is 0; the lookup does not fall back to the top document.
  const Case cases[] = {
      {"id in the top document", 2, "T(FRAME[0])", {{"ID", "I(user)"}}, 9},
      {"the same id inside a frame", 2, "T(FRAME[0]).I(main)", {{"ID", "I(user)"}}, 14},
      {"name and index inside a frame", 2, "T(FRAME[0]).I(main)", {{"Name", "N(q[1])"}}, 15},
      {"a name index past the list", 2, "T(FRAME[0]).I(main)", {{"Name", "N(q[2])"}}, 0},
      {"nested frames", 2, "T(FRAME[0]).N(content[1]).T(FRAME[0])", {{"ID", "I(deep)"}}, 29},
      {"a frame by position", 2, "T(FRAME[0]).T(FRAME[3])", {{"Name", "N(link[0])"}}, 34},
      {"the tag of a position step is not looked at", 2, "T(FRAME[0]).T(IFRAME[3])", {{"ID", "I(link)"}}, 34},
      {"hierarchy", 2, "T(FRAME[0])", {{"Hierarchy", "T(HTML[0]).T(BODY[0]).T(DIV[1])"}}, 8},
      {"hierarchy in lower case", 2, "T(FRAME[0])", {{"Hierarchy", "T(HTML[0]).T(body[0]).T(div[2])"}}, 36},
      {"hierarchy past the children",
       2,
       "T(FRAME[0])",
       {{"Hierarchy", "T(HTML[0]).T(BODY[0]).T(DIV[5])"}},
       0},
      {"hierarchy from an id", 2, "T(FRAME[0])", {{"Hierarchy", "I(intro)"}}, 6},
      {"hierarchy from a missing start", 2, "T(FRAME[0])", {{"Hierarchy", "I(none).T(DIV[0])"}}, 0},
      {"hierarchy does not enter a frame",
       2,
       "T(FRAME[0])",
       {{"Hierarchy", "T(HTML[0]).T(BODY[0]).T(IFRAME[0]).T(HTML[0])"}},
       0},
      {"a present id wins over the hierarchy",
       2,
       "T(FRAME[0])",
       {{"Hierarchy", "T(HTML[0]).T(BODY[0]).T(DIV[1])"}, {"ID", "I(intro)"}},
       6},
      {"a missing id falls back to the hierarchy",
       2,
       "T(FRAME[0])",
       {{"ID", "I(missing)"}, {"Hierarchy", "T(HTML[0]).T(BODY[0]).T(DIV[1])"}},
       8},
      {"a missing id falls back to the name",
       2,
       "T(FRAME[0])",
       {{"ID", "I(missing)"}, {"Name", "N(q[0])"}},
       9},
      {"an empty id finds nothing, not an element whose id is empty",
       2,
       "T(FRAME[0])",
       {{"ID", "I()"}, {"Name", "N(q[0])"}},
       9},
      {"only the first id step counts", 2, "T(FRAME[0])", {{"ID", "I(intro).T(SPAN[4])"}}, 6},
      {"of two id paths the first counts", 2, "T(FRAME[0])", {{"ID", "I(intro)"}, {"ID", "I(user)"}}, 6},
      {"two hierarchy paths make one chain that ends nowhere",
       2,
       "T(FRAME[0])",
       {{"Hierarchy", "T(HTML[0]).T(BODY[0]).T(DIV[1])"}, {"Hierarchy", "T(HTML[0])"}},
       0},
      {"nothing found anywhere", 2, "T(FRAME[0])", {{"ID", "I(missing)"}, {"Name", "N(missing[0])"}}, 0},
      {"no element path", 2, "T(FRAME[0])", {}, 0},
      {"a missing frame, although the top document has the id",
       2,
       "T(FRAME[0]).I(gone)",
       {{"ID", "I(user)"}},
       0},
      {"a frame step naming an element that is no frame", 2, "T(FRAME[0]).I(intro)", {{"ID", "I(user)"}}, 0},
      {"a frame without a document", 2, "T(FRAME[0]).N(solo[0])", {{"Hierarchy", "T(HTML[0])"}}, 0},
      {"a frame position past the frames", 2, "T(FRAME[0]).T(FRAME[5])", {{"Hierarchy", "T(HTML[0])"}}, 0},
      {"another tab's locator", 0, "T(FRAME[0])", {{"ID", "I(user)"}}, 0},
      {"a frame path that does not parse", 2, "T(FRAME[1])", {{"ID", "I(user)"}}, 0},
  };
  for (const Case& c : cases) {
    // EXPECT lets the remaining rows run after a mismatch, and the row's name tells which one
    // failed.
    EXPECT_EQ(FoundId(*Locator(c.window, c.frame, c.paths), iframes), c.found) << c.name;
  }
}

// Both snapshots hold the same page and so the same node ids; only the window number can make the
// results differ. tab0 keeps the number a new snapshot starts with.
TEST_F(DomSnapshotTest, ALocatorFindsItsElementOnlyInTheSnapshotOfItsTab) {
  const auto locator = Locator(1, "T(FRAME[0])", {{"ID", "I(right)"}});
  DomSnapshot tab0, tab1;
  tab1.SetWindow(1);
  ASSERT_EQ(tab0.BuildDomTree(ReadJson("dom_frameset.json")), DomSnapshot::kBuilt);
  ASSERT_EQ(tab1.BuildDomTree(ReadJson("dom_frameset.json")), DomSnapshot::kBuilt);
  // Replaces the frame path given above, since the element "right" is in the document of the third
  // frame.
  locator->SetLocatorFrame("T(FRAME[0]).T(FRAME[2])");
  EXPECT_EQ(FoundId(*locator, tab1), 28);
  EXPECT_EQ(FoundId(*locator, tab0), 0);
}

}  // namespace
}  // namespace dom_tree
