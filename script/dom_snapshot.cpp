/*
 * Turns a DOM.getDocument reply into a tree of pooled nodes, then answers two questions on it:
 * which frame path leads to a frame id, and which element a locator names. Building first reduces
 * the JSON to elements through WalkChildren, which hangs each frame's document under its frame
 * element, and the later walks follow those links. The steps written by FrameElementStep must
 * count the way FindFrame reads them, or a written path would lead to another frame. Both
 * questions need a built tree and give null without one.
 */
#include "script/dom_snapshot.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "platform/text.h"
#include "script/dom_locator.h"

namespace dom_tree {

namespace {

using nlohmann::json;

// A node without an integer nodeType reads as 0, which matches neither value, so it is passed over
// as neither element nor document.
constexpr int kElementNode = 1;
constexpr int kDocumentNode = 9;

int NodeType(const json& node) {
  const auto it = node.find("nodeType");
  return it != node.end() && it->is_number_integer() ? it->get<int>() : 0;
}

std::string TextField(const json& node, const char* name) {
  const auto it = node.find(name);
  return it != node.end() && it->is_string() ? it->get<std::string>() : std::string();
}

int IntField(const json& node, const char* name) {
  const auto it = node.find(name);
  return it != node.end() && it->is_number_integer() ? it->get<int>() : 0;
}

bool IsFrameTag(const json& node) {
  const std::string tag = TextField(node, "nodeName");
  return platform::EqualsIgnoringCase(tag, "FRAME") || platform::EqualsIgnoringCase(tag, "IFRAME");
}

// The element children of a node, in document order.
std::vector<const json*> ElementChildren(const json& node) {
  std::vector<const json*> elements;
  const auto children = node.find("children");
  if (children == node.end() || !children->is_array()) return elements;
  for (const json& child : *children)
    if (child.is_object() && NodeType(child) == kElementNode) elements.push_back(&child);
  return elements;
}

// documentElement: the first element child of a document node.
const json* DocumentElement(const json& document) {
  if (!document.is_object() || NodeType(document) != kDocumentNode) return nullptr;
  const std::vector<const json*> elements = ElementChildren(document);
  return elements.empty() ? nullptr : elements.front();
}

// The walk rule: a frame element's one child is the root element of the
// document it shows (none when that is missing); any other element's
// children are its child elements.
std::vector<const json*> WalkChildren(const json& element) {
  if (!IsFrameTag(element)) return ElementChildren(element);
  const auto content = element.find("contentDocument");
  if (content == element.end()) return {};
  const json* root = DocumentElement(*content);
  if (root == nullptr) return {};
  return {root};
}

// Must walk by the same rule as BuildDomTree, since the block is sized from this count. The
// visiting order does not matter here, so children go on the stack unreversed.
int CountElements(const json& top) {
  int count = 0;
  std::vector<const json*> pending{&top};
  while (!pending.empty()) {
    const json* element = pending.back();
    pending.pop_back();
    ++count;
    for (const json* child : WalkChildren(*element)) pending.push_back(child);
  }
  return count;
}

void FillNode(const json& element, DomNode* node) {
  node->node_id = IntField(element, "nodeId");
  node->backend_node_id = IntField(element, "backendNodeId");
  node->tag = TextField(element, "nodeName");
  node->frame_id = TextField(element, "frameId");
  const auto attributes = element.find("attributes");
  if (attributes == element.end() || !attributes->is_array()) return;
  // The array is flat: name, value, name, value. The i + 1 bound drops a last name without a
  // value, so five entries give two pairs.
  for (size_t i = 0; i + 1 < attributes->size(); i += 2) {
    const json& name = (*attributes)[i];
    const json& value = (*attributes)[i + 1];
    if (name.is_string() && value.is_string()) node->attributes.emplace_back(name, value);
  }
}

// --- Lookups inside one document of the tree, whose root element is given.

// Every element of the document in document order, not entering the
// documents of its frames.
template <typename Visit>
const DomNode* FindInDocument(const DomNode* document, Visit visit) {
  std::vector<const DomNode*> pending{document};
  while (!pending.empty()) {
    const DomNode* node = pending.back();
    pending.pop_back();
    if (visit(node)) return node;
    // The frame element itself has been visited by now; only the document under it is left out, so
    // ids and positions count within one document.
    if (node->IsFrameElement()) continue;
    // Pushed last to first, so that the first child is popped next: for A with children B and C,
    // and D under B, the order is A, B, D, C.
    for (const DomNode* child = node->last_child; child != nullptr; child = child->previous_sibling)
      pending.push_back(child);
  }
  return nullptr;
}

std::vector<const DomNode*> CollectInDocument(const DomNode* document, auto matches) {
  std::vector<const DomNode*> found;
  FindInDocument(document, [&](const DomNode* node) {
    if (matches(node)) found.push_back(node);
    return false;
  });
  return found;
}

bool HasAttributeValue(const DomNode* node, std::string_view name, std::string_view value) {
  const std::string* attribute = node->FindAttribute(name);
  return attribute != nullptr && *attribute == value;
}

// As a page's own getElementById: an empty id names no element, not one
// whose id attribute is empty.
const DomNode* GetElementById(const DomNode* document, std::string_view id) {
  if (id.empty()) return nullptr;
  return FindInDocument(document, [&](const DomNode* node) { return HasAttributeValue(node, "id", id); });
}

std::vector<const DomNode*> GetElementsByName(const DomNode* document, std::string_view name) {
  return CollectInDocument(document,
                           [&](const DomNode* node) { return HasAttributeValue(node, "name", name); });
}

// The frames collection of a document: its frame elements in order.
std::vector<const DomNode*> GetFrames(const DomNode* document) {
  return CollectInDocument(document, [](const DomNode* node) { return node->IsFrameElement(); });
}

const DomNode* ItemAt(const std::vector<const DomNode*>& items, int index) {
  if (index < 0 || static_cast<size_t>(index) >= items.size()) return nullptr;
  return items[static_cast<size_t>(index)];
}

// The child elements of an element with that tag; a frame element has
// none of its own.
std::vector<const DomNode*> ChildrenWithTag(const DomNode* element, std::string_view tag) {
  std::vector<const DomNode*> found;
  if (element->IsFrameElement()) return found;
  for (const DomNode* child = element->first_child; child != nullptr; child = child->next_sibling)
    if (platform::EqualsIgnoringCase(child->tag, tag)) found.push_back(child);
  return found;
}

// The root element of the document that holds the node.
const DomNode* DocumentOf(const DomNode* node) {
  while (node->parent != nullptr && !node->parent->IsFrameElement()) node = node->parent;
  return node;
}

// The document shown by a frame element; null for any other element.
const DomNode* FrameDocument(const DomNode* frame) {
  return frame->IsFrameElement() ? frame->first_child : nullptr;
}

// Position of node in list; 0 when the list holds one element; -1 when
// it is not there.
int PositionIn(const std::vector<const DomNode*>& list, const DomNode* node) {
  if (list.size() == 1) return 0;
  const auto it = std::find(list.begin(), list.end(), node);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

// The frame step that names a frame element inside its own document.
std::optional<LocatorStep> FrameElementStep(const DomNode* frame) {
  const DomNode* document = DocumentOf(frame);
  if (const std::string* id = frame->FindAttribute("id"); id != nullptr && !id->empty())
    return LocatorStep{LocatorStep::kId, 0, *id};
  if (const std::string* name = frame->FindAttribute("name"); name != nullptr && !name->empty()) {
    // The position counts all elements of that name, not only frames, as FindFrame does: after an
    // input named q, a frame named q becomes N(q[1]).
    const int index = PositionIn(GetElementsByName(document, *name), frame);
    if (index < 0) return std::nullopt;
    return LocatorStep{LocatorStep::kName, index, *name};
  }
  // FRAME and IFRAME elements share one count, and the step says FRAME for both: an IFRAME without
  // id or name that follows one other frame becomes T(FRAME[1]).
  const int index = PositionIn(GetFrames(document), frame);
  if (index < 0) return std::nullopt;
  return LocatorStep{LocatorStep::kTag, index, "FRAME"};
}

// What one frame step finds in a document: the frame element.
const DomNode* FindFrame(const DomNode* document, const LocatorStep& step) {
  switch (step.kind) {
    case LocatorStep::kId:
      // May be an element that is no frame; FrameDocument then gives null and the lookup ends.
      return GetElementById(document, step.text);
    case LocatorStep::kName:
      return ItemAt(GetElementsByName(document, step.text), step.index);
    case LocatorStep::kTag:
      return ItemAt(GetFrames(document), step.index);  // the tag text does not count
    default:
      return nullptr;
  }
}

const DomNode* FindByHierarchy(const DomNode* document, const LocatorSteps& steps) {
  // The caller makes sure the list is not empty; front on an empty vector is undefined.
  const LocatorStep& first = steps.front();
  const DomNode* element = nullptr;
  if (first.kind == LocatorStep::kId) element = GetElementById(document, first.text);
  if (first.kind == LocatorStep::kName)
    element = ItemAt(GetElementsByName(document, first.text), first.index);
  // A leading tag step stands for the root element; its text and index are not compared here, as
  // an element path can only start with the tag step T(HTML[0]).
  if (first.kind == LocatorStep::kTag) element = document;
  // T(HTML[0]).T(BODY[0]).T(DIV[2]) goes from the root to its first BODY child, then to the third
  // DIV child of that. Positions count only children of the same tag.
  for (size_t i = 1; element != nullptr && i < steps.size(); ++i) {
    if (steps[i].kind != LocatorStep::kTag) return nullptr;
    element = ItemAt(ChildrenWithTag(element, steps[i].text), steps[i].index);
  }
  return element;
}

const DomNode* FindInElementPaths(const DomNode* document, const CDomLocator& locator) {
  if (!locator.id_steps.empty()) {
    // A miss falls through to the name and then to the hierarchy, so an id that is no longer there
    // does not end the lookup. Only the front step counts: I(x).T(DIV[0]) finds x itself.
    if (const DomNode* found = GetElementById(document, locator.id_steps.front().text)) return found;
  }
  if (!locator.name_steps.empty()) {
    const LocatorStep& step = locator.name_steps.front();
    if (const DomNode* found = ItemAt(GetElementsByName(document, step.text), step.index)) return found;
  }
  if (!locator.hierarchy_steps.empty()) return FindByHierarchy(document, locator.hierarchy_steps);
  return nullptr;
}

}  // namespace

int DomSnapshot::BuildDomTree(const json& reply) {
  // Runs before the reply is checked, so a refused reply also leaves no tree, and nodes found
  // earlier are gone either way.
  ReleaseDomTree();
  if (!reply.is_object()) return kNoDocumentGiven;
  const auto root_field = reply.find("root");
  const json& document = root_field != reply.end() ? *root_field : reply;
  const json* top = DocumentElement(document);
  if (top == nullptr) return kNoRootElement;
  // An id set by the caller wins. Releasing the tree does not clear it, so an id taken from one
  // reply stays for the next build.
  if (top_frame_id_.empty()) top_frame_id_ = TextField(document, "frameId");

  // Counted first, so that one block holds the whole tree.
  element_count_ = CountElements(*top);
  const int capacity = pool_.Capacity();
  // The release emptied the pool, so capacity is 0 here: 250 elements get one block of 350
  // records.
  if (element_count_ >= capacity) pool_.AddBlock(element_count_ - capacity + DomNodePool::kBlockGrowth);

  std::vector<std::pair<const json*, DomNode*>> pending{{top, nullptr}};
  while (!pending.empty()) {
    // Copied, not bound by reference: pop_back destroys the entry while both pointers are still
    // needed.
    const auto [element, parent] = pending.back();
    pending.pop_back();
    DomNode* node = pool_.Allocate();
    FillNode(*element, node);
    if (parent == nullptr)
      root_ = node;
    else
      parent->AppendChild(node);
    const std::vector<const json*> children = WalkChildren(*element);
    // Pushed in reverse so that siblings are popped, and appended to their parent, in document
    // order.
    for (auto child = children.rbegin(); child != children.rend(); ++child) pending.push_back({*child, node});
  }
  return kBuilt;
}

void DomSnapshot::ReleaseDomTree() {
  root_ = nullptr;
  element_count_ = 0;
  pool_.Clear();
}

std::unique_ptr<script_manager::ActionLocator> DomSnapshot::BuildElementLocator(
    std::string_view frame_id) const {
  // Nodes without a frameId hold an empty one, so an empty id must be refused before it could
  // match a frame element lacking its own.
  if (root_ == nullptr || frame_id.empty()) return nullptr;
  CDomLocator path;
  path.window = window_;
  if (frame_id == top_frame_id_) return path.WriteActionLocator();

  const DomNode* frame = nullptr;
  std::vector<const DomNode*> pending{root_};
  while (!pending.empty() && frame == nullptr) {
    const DomNode* node = pending.back();
    pending.pop_back();
    if (node->IsFrameElement() && node->frame_id == frame_id) frame = node;
    // Unlike FindInDocument, this walk enters frame documents, since the wanted frame may be
    // nested at any depth.
    for (const DomNode* child = node->last_child; child != nullptr; child = child->previous_sibling)
      pending.push_back(child);
  }
  if (frame == nullptr) return nullptr;

  std::vector<const DomNode*> frames_outermost_first;
  // Climbing the parents passes from a document's root to the frame element showing it. For frame
  // B inside the document of A this meets B, then A; inserting at the front gives A, B.
  for (const DomNode* node = frame; node != nullptr; node = node->parent)
    if (node->IsFrameElement()) frames_outermost_first.insert(frames_outermost_first.begin(), node);
  for (const DomNode* node : frames_outermost_first) {
    std::optional<LocatorStep> step = FrameElementStep(node);
    if (!step) return nullptr;
    path.frame_steps.push_back(std::move(*step));
  }
  return path.WriteActionLocator();
}

const DomNode* FindLocatedElement(const script_manager::ActionLocator& locator, const DomSnapshot& snapshot) {
  if (snapshot.root() == nullptr) return nullptr;
  const std::shared_ptr<CDomLocator> parsed = CDomLocator::ParseActionLocator(locator);
  if (!parsed || parsed->window != snapshot.window()) return nullptr;
  const DomNode* document = snapshot.root();
  // With no frame steps the search stays in the top document. Otherwise each step is looked up in
  // the document the step before it led to, and a frame without a document ends the lookup.
  for (const LocatorStep& step : parsed->frame_steps) {
    const DomNode* frame = FindFrame(document, step);
    document = frame != nullptr ? FrameDocument(frame) : nullptr;
    if (document == nullptr) return nullptr;
  }
  return FindInElementPaths(document, *parsed);
}

}  // namespace dom_tree
