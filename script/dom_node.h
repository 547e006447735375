#pragma once
// DomNode and DomNodePool: the records of a DOM snapshot.
//
// A DomNode is one element as the browser's DOM agent described it: its ids
// for later protocol calls, its tag and attributes, and its links in the
// snapshot's tree. The children of a node are its element's child elements
// in document order, except for a frame element (FRAME or IFRAME), whose
// one child is the root element of the document shown in the frame.
//
// The pool owns every node of one snapshot: records come in blocks, handed
// out in order from the first block with a free record; nodes are never
// freed one by one, only all together. Node addresses stay valid until
// Clear. Window thread only.

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dom_tree {

struct DomNode {
  int node_id = 0;          // DOM.NodeId
  int backend_node_id = 0;  // DOM.BackendNodeId
  std::string tag;          // nodeName: upper case for HTML elements
  std::vector<std::pair<std::string, std::string>> attributes;
  std::string frame_id;  // frame elements: the frame they show
  DomNode* parent = nullptr;
  DomNode* first_child = nullptr;
  DomNode* last_child = nullptr;
  DomNode* previous_sibling = nullptr;
  DomNode* next_sibling = nullptr;
  int child_count = 0;

  bool IsFrameElement() const;
  // Null when the element has no such attribute.
  const std::string* FindAttribute(std::string_view name) const;
  void AppendChild(DomNode* child);
};

class DomNodePool {
 public:
  static constexpr int kBlockGrowth = 100;

  // A cleared record; a new block of kBlockGrowth when every block is full.
  DomNode* Allocate();
  // One more block of that many records.
  void AddBlock(int records);
  // Records of all blocks, handed out or not.
  int Capacity() const;
  int BlockCount() const { return static_cast<int>(blocks_.size()); }
  void Clear() { blocks_.clear(); }

 private:
  struct Block {
    std::unique_ptr<DomNode[]> records;
    int size = 0;
    int used = 0;
  };
  std::vector<Block> blocks_;
};

}  // namespace dom_tree
