#pragma once
// DomSnapshot: a tree of the elements of one browser tab, over all its
// frames, built from one DOM.getDocument reply (depth -1, pierce true), for
// one element lookup or one frame-path question, then released.
//
// - BuildDomTree takes the reply (or its "root" node): the top-level
//   document's root element becomes the root node; a FRAME or IFRAME node
//   gets the root element of its contentDocument as its only child. Text,
//   comments, shadow roots and template contents are not part of the tree.
// - BuildElementLocator tells the frame path of a completed document, named
//   by its frame id: "T(FRAME[0])" for the tab's own document, then one step
//   per frame element from the outermost in: its id, else its name and its
//   position among the elements of that name, else "FRAME" and its position
//   among the frames of its document. An empty id or name counts as none.
// - FindLocatedElement resolves an action's locator: the frame path, frame
//   by frame, then the element by its first "ID" path, else its first
//   "Name" path, else its "Hierarchy" path.
//
// The caller sets the window (the tab index) before building, and the top
// frame id unless the reply's document carries it. Nodes belong to the
// snapshot; a found node lives as long as the snapshot. Window thread only.

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

#include "script/action_locator.h"
#include "script/dom_node.h"

namespace dom_tree {

class DomSnapshot {
 public:
  static constexpr int kBuilt = 0;
  static constexpr int kNoDocumentGiven = -1;
  static constexpr int kNoRootElement = -2;

  DomSnapshot() = default;
  ~DomSnapshot() { ReleaseDomTree(); }
  DomSnapshot(const DomSnapshot&) = delete;
  DomSnapshot& operator=(const DomSnapshot&) = delete;

  int window() const { return window_; }
  void SetWindow(int window) { window_ = window; }
  const std::string& top_frame_id() const { return top_frame_id_; }
  void SetTopFrameId(std::string_view frame_id) { top_frame_id_ = frame_id; }

  // kBuilt; kNoDocumentGiven when the value is no object; kNoRootElement
  // when it holds no document with a root element. A snapshot built before
  // is released first.
  int BuildDomTree(const nlohmann::json& document);
  void ReleaseDomTree();

  // A new locator with this snapshot's window and the document's frame
  // path, no pairs; null for an unknown frame or one whose path cannot be
  // told.
  std::unique_ptr<script_manager::ActionLocator> BuildElementLocator(std::string_view frame_id) const;

  const DomNode* root() const { return root_; }
  int element_count() const { return element_count_; }
  const DomNodePool& pool() const { return pool_; }

 private:
  int window_ = 0;
  std::string top_frame_id_;
  DomNode* root_ = nullptr;
  int element_count_ = 0;
  DomNodePool pool_;
};

// The element the locator names in the snapshot, or null: also for a
// snapshot not built, a locator that does not parse or names another window.
const DomNode* FindLocatedElement(const script_manager::ActionLocator& locator, const DomSnapshot& snapshot);

}  // namespace dom_tree
