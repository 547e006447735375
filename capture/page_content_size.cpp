/*
 * Measures a page by one of two routes. The quick one evaluates a small script in the page, and
 * SizeOfReply judges whether its answer settles the matter. If not, SizeBySnapshot has
 * GetPageContentSize fetch the DOM tree, which MeasureDocument walks, recursing through frames and
 * asking the page for a body's scroll size only where the walk ends. ReadPageContentSize and
 * RequestPageContentSize both try the quick route first.
 */
#include "capture/page_content_size.h"

#include <algorithm>

#include "browser/json_fields.h"
#include "browser/tab.h"

namespace capture {
namespace {

using browser::Field;
using browser::StringField;
using Json = nlohmann::json;

constexpr int kElementNode = 1;

// The pointers lead into node's own tree, which must outlive the list. Text and comment nodes are
// left out.
std::vector<const Json*> ElementChildren(const Json& node) {
  std::vector<const Json*> elements;
  const Json& children = Field(node, "children");
  if (!children.is_array()) return elements;
  for (const Json& child : children) {
    if (Field(child, "nodeType") == kElementNode) elements.push_back(&child);
  }
  return elements;
}

std::string NameOf(const Json& node) { return StringField(node, "nodeName"); }

std::string Attribute(const Json& node, std::string_view name) {
  const Json& attributes = Field(node, "attributes");  // name, value, name, value...
  if (!attributes.is_array()) return {};
  // Steps by two, so a value is never taken for a name: in ["cols", "50%,50%", "rows", "*"] only
  // indexes 0 and 2 are compared. An absent attribute and an empty one both give "".
  for (size_t i = 0; i + 1 < attributes.size(); i += 2) {
    if (attributes[i].is_string() && attributes[i].get<std::string>() == name && attributes[i + 1].is_string()) {
      return attributes[i + 1].get<std::string>();
    }
  }
  return {};
}

// BODY, or the FRAMESET that stands in its place.
const Json* BodyOf(const Json& document) {
  for (const Json* root : ElementChildren(document)) {
    if (NameOf(*root) != "HTML") continue;
    for (const Json* child : ElementChildren(*root)) {
      if (NameOf(*child) == "BODY" || NameOf(*child) == "FRAMESET") return child;
    }
  }
  return nullptr;
}

bool MeasureFrameDocument(const Json& frame, const BodyScrollSize& body_size, int* width, int* height) {
  const Json& document = Field(frame, "contentDocument");
  std::string frame_id = StringField(frame, "frameId");
  if (!document.is_object() || frame_id.empty()) return false;
  // The frame's own id goes along, so that body_size asks in that frame and not in its parent.
  return MeasureDocument(document, frame_id, body_size, width, height);
}

// Adds to *width and *height, so they must come in as 0. Frames of 200x600 and 800x900 give
// 1000x900 with cols and 800x1500 without; cols decides when both attributes are set. One frame
// that can't be measured fails the whole frameset, leaving what was summed so far.
bool MeasureFrameset(const Json& frameset, const BodyScrollSize& body_size, int* width, int* height) {
  std::string cols = Attribute(frameset, "cols");
  if (cols.empty() && Attribute(frameset, "rows").empty()) return false;
  for (const Json* child : ElementChildren(frameset)) {
    int child_width = 0, child_height = 0;
    if (NameOf(*child) == "FRAMESET") {
      if (!MeasureFrameset(*child, body_size, &child_width, &child_height)) return false;
    } else if (NameOf(*child) == "FRAME") {
      if (!MeasureFrameDocument(*child, body_size, &child_width, &child_height)) return false;
    } else {
      // Other children, such as NOFRAMES, add nothing.
      continue;
    }
    if (!cols.empty()) {
      *width += child_width;
      *height = std::max(*height, child_height);
    } else {
      *height += child_height;
      *width = std::max(*width, child_width);
    }
  }
  return true;
}

// Every element below node, not entering frames' documents.
void CollectDescendants(const Json& node, std::vector<const Json*>* out) {
  for (const Json* child : ElementChildren(node)) {
    out->push_back(child);
    CollectDescendants(*child, out);
  }
}

// The one IFRAME of a body that holds nothing else but scripts.
const Json* OnlyFrameOf(const Json& body) {
  // Descendants at every depth count, so an IFRAME wrapped in a DIV is refused because of the DIV.
  // A second IFRAME gives null too, and so does a body with scripts alone.
  std::vector<const Json*> all;
  CollectDescendants(body, &all);
  const Json* frame = nullptr;
  for (const Json* element : all) {
    std::string name = NameOf(*element);
    if (name == "IFRAME") {
      if (frame != nullptr) return nullptr;
      frame = element;
    } else if (name != "SCRIPT") {
      return nullptr;
    }
  }
  return frame;
}

}  // namespace

bool MeasureDocument(const Json& document, const std::string& frame_id, const BodyScrollSize& body_size,
                     int* width, int* height) {
  *width = 0;
  *height = 0;
  const Json* body = BodyOf(document);
  // A frameset that fails may leave partial sums behind, hence the zeroing after it and again
  // after the lone frame's attempt.
  if (body != nullptr && NameOf(*body) == "FRAMESET" && MeasureFrameset(*body, body_size, width, height)) {
    return true;
  }
  *width = 0;
  *height = 0;
  if (body != nullptr && NameOf(*body) == "BODY") {
    const Json* frame = OnlyFrameOf(*body);
    // When the frame's document can't be measured, the body's own scroll size below is used
    // instead.
    if (frame != nullptr && MeasureFrameDocument(*frame, body_size, width, height)) return true;
  }
  *width = 0;
  *height = 0;
  // A frameset that failed above ends here; its scroll size is never asked for.
  if (body == nullptr || NameOf(*body) != "BODY") return false;
  return body_size(frame_id, width, height);
}

bool GetPageContentSize(browser::Tab& tab, int* width, int* height) {
  *width = 0;
  *height = 0;
  browser::Reply snapshot = tab.GetDocument();
  if (!snapshot.ok()) return false;
  // Borrows tab, which is fine because MeasureDocument calls it only before this function returns.
  BodyScrollSize body_size = [&tab](const std::string& frame_id, int* w, int* h) {
    browser::Reply size = tab.CallFunction(
        frame_id, "function() { const b = document.body; return b ? [b.scrollWidth, b.scrollHeight] : null; }", {});
    const Json& value = Field(size.result, "value");
    // A document without a body answers null, which is no array and so counts as not measured.
    if (!size.ok() || !value.is_array() || value.size() != 2 || !value[0].is_number() || !value[1].is_number()) {
      return false;
    }
    *w = value[0].get<int>();
    *h = value[1].get<int>();
    return true;
  };
  // The tab's id serves as the frame id of the root document; nested documents bring theirs in
  // frameId.
  return MeasureDocument(Field(snapshot.result, "root"), tab.id(), body_size, width, height);
}

namespace {

// The body's scroll size, or "frames" when the page is measured by its
// frames' documents (see MeasureDocument), or null without a body.
constexpr char kBodySizeExpression[] = R"JS((() => {
  const body = document.body;
  if (!body) return null;
  if (body.tagName === 'FRAMESET') return 'frames';
  const inside = body.getElementsByTagName('*');
  let frames = 0, others = 0;
  for (const element of inside) {
    if (element.tagName === 'IFRAME') ++frames;
    else if (element.tagName !== 'SCRIPT') { ++others; break; }
  }
  if (frames === 1 && others === 0) return 'frames';
  if (body.tagName !== 'BODY') return null;
  return [body.scrollWidth, body.scrollHeight];
})())JS";

nlohmann::json BodySizeEvaluation() {
  // returnByValue brings the array back as plain JSON instead of a handle to an object in the
  // page.
  return {{"expression", kBodySizeExpression}, {"returnByValue", true}, {"silent", true}};
}

// Whether the evaluation's reply tells the size: then *size is it, or
// nothing when the page has no body. It does not for frames, or for a page
// whose own scripts may not run: the snapshot tells then.
bool SizeOfReply(const browser::Reply& reply, std::optional<std::pair<int, int>>* size) {
  size->reset();
  if (!reply.ok() || reply.result.contains("exceptionDetails")) return false;
  const Json& value = Field(Field(reply.result, "result"), "value");
  // No body is a definite answer: true with an empty size, so the callers don't go on to the
  // snapshot.
  if (value.is_null()) return true;
  // The string "frames" drops out here as no array, which sends the callers to the snapshot;
  // [1024, 3000] passes and becomes the pair.
  if (!value.is_array() || value.size() != 2 || !value[0].is_number() || !value[1].is_number()) return false;
  *size = std::make_pair(value[0].get<int>(), value[1].get<int>());
  return true;
}

std::optional<std::pair<int, int>> SizeBySnapshot(browser::Tab& tab) {
  int width = 0, height = 0;
  // Partly summed outputs of a failed measurement are dropped here rather than passed on.
  if (!GetPageContentSize(tab, &width, &height)) return std::nullopt;
  return std::make_pair(width, height);
}

}  // namespace

bool ReadPageContentSize(browser::Tab& tab, int* width, int* height) {
  std::optional<std::pair<int, int>> measured;
  // SizeOfReply leaves measured empty when it returns false, so the snapshot's result alone counts
  // then.
  if (!SizeOfReply(tab.Call("Runtime.evaluate", BodySizeEvaluation()), &measured)) measured = SizeBySnapshot(tab);
  *width = measured ? measured->first : 0;
  *height = measured ? measured->second : 0;
  return measured.has_value();
}

void RequestPageContentSize(browser::Tab& tab, ContentSizeReply done) {
  // The callback holds tab by reference and so relies on not being run once the tab has gone.
  tab.CallAsync("Runtime.evaluate", BodySizeEvaluation(), [&tab, done = std::move(done)](browser::Reply&& reply) {
    std::optional<std::pair<int, int>> size;
    // Only this branch waits for the browser, inside the callback; a plain page is done with the
    // reply it already has.
    if (!SizeOfReply(reply, &size)) size = SizeBySnapshot(tab);
    done(size);
  });
}

}  // namespace capture
