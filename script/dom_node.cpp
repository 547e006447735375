/*
 * Links DOM records into a tree, looks up their attributes and hands the records out of pool
 * blocks that are freed together.
 */
#include "script/dom_node.h"

#include "platform/text.h"

namespace dom_tree {

bool DomNode::IsFrameElement() const {
  return platform::EqualsIgnoringCase(tag, "FRAME") || platform::EqualsIgnoringCase(tag, "IFRAME");
}

const std::string* DomNode::FindAttribute(std::string_view name) const {
  for (const auto& [key, value] : attributes)
    if (key == name) return &value;
  return nullptr;
}

// The child must not be linked under another parent: its old links are overwritten without being
// taken out of the old list.
void DomNode::AppendChild(DomNode* child) {
  child->parent = this;
  child->previous_sibling = last_child;
  child->next_sibling = nullptr;
  if (last_child != nullptr)
    last_child->next_sibling = child;
  else
    first_child = child;
  last_child = child;
  ++child_count;
}

DomNode* DomNodePool::Allocate() {
  for (Block& block : blocks_)
    if (block.used < block.size) return &block.records[static_cast<size_t>(block.used++)];
  AddBlock(kBlockGrowth);
  Block& block = blocks_.back();
  return &block.records[static_cast<size_t>(block.used++)];
}

void DomNodePool::AddBlock(int records) {
  if (records <= 0) return;
  // Growing the vector moves the block's pointer, not its records, so node addresses stay valid.
  blocks_.push_back({std::make_unique<DomNode[]>(static_cast<size_t>(records)), records, 0});
}

int DomNodePool::Capacity() const {
  int capacity = 0;
  for (const Block& block : blocks_) capacity += block.size;
  return capacity;
}

}  // namespace dom_tree
