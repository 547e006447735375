/*
 * Sizes the list header from its titles and reports clicks on them. The list asks EstimateSize for
 * the height when it places the header, then reads the title positions as its columns.
 */
#include "kit/list_header_ui.h"

#include "kit/paint_manager_ui.h"

namespace DuiLib {

CListHeaderUI::CListHeaderUI() { fixed_.cy = 0; }

void* CListHeaderUI::GetInterface(std::string_view name) {
  if (name == "ListHeader") return this;
  return CHorizontalLayoutUI::GetInterface(name);
}

SIZE CListHeaderUI::EstimateSize(SIZE available) {
  SIZE size = CHorizontalLayoutUI::EstimateSize(available);
  // Titles of 20 and 28 give 28. Without titles this step is skipped and adds no height.
  if (size.cy == 0 && GetCount() > 0) {
    // As high as its tallest title, or a line of text.
    for (int i = 0; i < GetCount(); ++i) size.cy = std::max(size.cy, GetItemAt(i)->GetFixedHeight());
    if (size.cy == 0) size.cy = 24;
  }
  return size;
}

void* CListHeaderItemUI::GetInterface(std::string_view name) {
  if (name == "ListHeaderItem") return this;
  return CButtonUI::GetInterface(name);
}

bool CListHeaderItemUI::Activate() {
  // Goes past CButtonUI to the base version; when that refuses, no headerclick is sent.
  if (!CControlUI::Activate()) return false;
  if (manager_ != nullptr) manager_->SendNotify(this, "headerclick");
  return true;
}

}  // namespace DuiLib
