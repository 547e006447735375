/*
 * Checks how a page's size is worked out from a DOM tree alone, with no browser running. Small
 * builders make JSON nodes in the shape MeasureDocument reads, and the fixture answers its
 * requests for body sizes from a table keyed by frame id. The tests compare the outcome with what
 * the table implies.
 */
#include "capture/page_content_size.h"

#include <gtest/gtest.h>

#include <map>

namespace capture {
namespace {

using Json = nlohmann::json;

// Attributes form one flat array of alternating names and values, such as cols followed by 40%,*.
Json Element(const std::string& name, std::vector<Json> children = {}, Json attributes = Json::array()) {
  return {{"nodeType", 1}, {"nodeName", name}, {"attributes", attributes}, {"children", children}};
}
Json Document(Json body) {
  return {{"nodeType", 9}, {"nodeName", "#document"}, {"children", {Element("HTML", {Element("HEAD"), body})}}};
}
Json Frame(const std::string& name, const std::string& frame_id) {
  Json frame = Element(name);
  frame["frameId"] = frame_id;
  frame["contentDocument"] = Document(Element("BODY", {Element("P")}));
  return frame;
}

// Body sizes by frame: the top document's frame is "top".
class ContentSizeTest : public testing::Test {
 protected:
  std::map<std::string, std::pair<int, int>> bodies_ = {{"top", {800, 2000}}, {"a", {400, 300}}, {"b", {600, 500}}};
  // Looks the table up at call time, so a test that erases an entry makes that frame unmeasurable
  // from then on.
  BodyScrollSize body_size_ = [this](const std::string& frame, int* w, int* h) {
    auto it = bodies_.find(frame);
    if (it == bodies_.end()) return false;
    *w = it->second.first;
    *h = it->second.second;
    return true;
  };

  std::pair<int, int> Measure(const Json& document, bool expect_ok = true) {
    int w = -1, h = -1;
    EXPECT_EQ(MeasureDocument(document, "top", body_size_, &w, &h), expect_ok);
    return {w, h};
  }
};

TEST_F(ContentSizeTest, FramesetFramesLieSideBySideWithColumnsAndStackedWithRows) {
  Json frames = {Frame("FRAME", "a"), Frame("FRAME", "b")};
  // Columns add widths and take the greatest height: 400 + 600 = 1000 and max(300, 500) = 500. The
  // 40% share plays no part.
  EXPECT_EQ(Measure(Document(Element("FRAMESET", frames, {"cols", "40%,*"}))), std::make_pair(1000, 500));
  EXPECT_EQ(Measure(Document(Element("FRAMESET", frames, {"rows", "40%,*"}))), std::make_pair(600, 800));
  // A nested frameset counts as one child; anything but frames is skipped.
  Json nested = Element("FRAMESET", {Frame("FRAME", "a"), Element("FRAMESET", frames, {"rows", "*,*"}),
                                     Element("NOFRAMES")}, {"cols", "*,*"});
  // The inner rows measure 600 by 800, so the outer columns give 400 + 600 = 1000 and max(300,
  // 800) = 800.
  EXPECT_EQ(Measure(Document(nested)), std::make_pair(1000, 800));
}

TEST_F(ContentSizeTest, AFramesetThatCannotBeMeasuredFailsWhole) {
  Json frames = {Frame("FRAME", "a"), Frame("FRAME", "b")};
  Measure(Document(Element("FRAMESET", frames)), false);  // neither cols nor rows
  // Frame a still has a size, but one unmeasurable frame must fail the whole set rather than yield
  // a partial sum.
  bodies_.erase("b");
  Measure(Document(Element("FRAMESET", frames, {"cols", "*,*"})), false);
}

TEST_F(ContentSizeTest, APageWrappingOneIframeMeasuresThatFrame) {
  struct Case {
    const char* name;
    std::vector<Json> body;
    std::pair<int, int> size;
  };
  // A result of 800 by 2000 means that the top document's own body was measured and no iframe was
  // followed.
  const Case cases[] = {
      {"iframe and two scripts", {Element("SCRIPT"), Frame("IFRAME", "a"), Element("SCRIPT")}, {400, 300}},
      {"iframe and a div", {Frame("IFRAME", "a"), Element("DIV")}, {800, 2000}},
      {"two iframes", {Frame("IFRAME", "a"), Frame("IFRAME", "b")}, {800, 2000}},
      {"iframe deeper in scripts only", {Element("SCRIPT", {Frame("IFRAME", "b")})}, {600, 500}},
      {"plain page", {Element("DIV")}, {800, 2000}},
  };
  for (const Case& c : cases) EXPECT_EQ(Measure(Document(Element("BODY", c.body))), c.size) << c.name;
}

TEST_F(ContentSizeTest, ADocumentWithoutBodyFails) {
  Measure(Json{{"nodeType", 9}, {"nodeName", "#document"}, {"children", Json::array()}}, false);
}

}  // namespace
}  // namespace capture
