/*
 * Turns an element name such as "Button" into a new control of the matching class. A fixed table
 * pairs each name with an instance of Make, so a lookup ends in one plain function call. Nothing
 * is attached here: the new control has no manager or parent until SetManager is called on it.
 */
#include <functional>
#include <map>

#include "kit/button_ui.h"
#include "kit/check_box_ui.h"
#include "kit/child_layout_ui.h"
#include "kit/combo_ui.h"
#include "kit/dialog_builder.h"
#include "kit/edit_ui.h"
#include "kit/horizontal_layout_ui.h"
#include "kit/label_ui.h"
#include "kit/list_container_element_ui.h"
#include "kit/list_element_ui.h"
#include "kit/list_header_ui.h"
#include "kit/menu_ui.h"
#include "kit/option_ui.h"
#include "kit/progress_ui.h"
#include "kit/scroll_bar_ui.h"
#include "kit/tab_layout_ui.h"
#include "kit/text_ui.h"
#include "kit/native_host_ui.h"
#include "kit/tree_node_ui.h"
#include "kit/tree_view_ui.h"
#include "kit/vertical_layout_ui.h"

namespace DuiLib {
namespace {

// Gives every class the same function signature, so that one table can hold them all.
template <class T>
CControlUI* Make() {
  return new T();
}

}  // namespace

CControlUI* CreateBuiltinControl(std::string_view tag) {
  // Built once, on the first call. The string_view keys point at string literals, which live as
  // long as the program; keys made from temporary strings would dangle.
  static const std::map<std::string_view, CControlUI* (*)()> kClasses = {
      {"Control", &Make<CControlUI>},
      {"Container", &Make<CContainerUI>},
      {"VerticalLayout", &Make<CVerticalLayoutUI>},
      {"HorizontalLayout", &Make<CHorizontalLayoutUI>},
      {"TabLayout", &Make<CTabLayoutUI>},
      {"ChildLayout", &Make<CChildLayoutUI>},
      {"Label", &Make<CLabelUI>},
      {"Text", &Make<CTextUI>},
      {"Button", &Make<CButtonUI>},
      {"Option", &Make<COptionUI>},
      {"CheckBox", &Make<CCheckBoxUI>},
      {"Edit", &Make<CEditUI>},
      {"ScrollBar", &Make<CScrollBarUI>},
      {"Progress", &Make<CProgressUI>},
      {"List", &Make<CListUI>},
      {"ListHeader", &Make<CListHeaderUI>},
      {"ListHeaderItem", &Make<CListHeaderItemUI>},
      {"ListLabelElement", &Make<CListLabelElementUI>},
      {"ListTextElement", &Make<CListTextElementUI>},
      {"ListContainerElement", &Make<CListContainerElementUI>},
      {"Combo", &Make<CComboUI>},
      {"TreeView", &Make<CTreeViewUI>},
      {"TreeNode", &Make<CTreeNodeUI>},
      {"Menu", &Make<CMenuUI>},
      {"MenuElement", &Make<CMenuElementUI>},
      {"NativeHost", &Make<CNativeHostUI>},
  };
  auto found = kClasses.find(tag);
  // Names match exactly, including case, so "button" gives null. Otherwise the caller receives the
  // bare pointer from new and must hand it to an owner.
  return found == kClasses.end() ? nullptr : found->second();
}

}  // namespace DuiLib
