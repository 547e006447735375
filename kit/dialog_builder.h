#pragma once
// Builds a control tree from a layout file of the skin (or from XML text
// starting with '<'). A "Window" root gives its attributes, "Font" and
// "Default" elements to the paint manager and its first control element
// becomes the tree's root; a file may also start with a control element.
// Each element names a control class by tag: the kit's own first, then the
// callback's (the program's own tags); a tag nobody knows is left out with
// its children. "Include source='f.xml' count='n'" inserts another file.
//
// Create returns the root for the caller to attach (AttachDialog) or add to
// a container, which then owns it; null when the file cannot be read or
// parsed or holds no control, with the reason in GetLastErrorMessage.

#include <memory>
#include <string>
#include <string_view>

#include "kit/control_ui.h"

namespace pugi {
class xml_node;
}

namespace DuiLib {

class CPaintManagerUI;

class IDialogBuilderCallback {
 public:
  virtual ~IDialogBuilderCallback() = default;
  // A new control for an own tag, or null to leave the tag to the kit.
  virtual CControlUI* CreateControl(std::string_view class_name) = 0;
};

class CDialogBuilder {
 public:
  CControlUI* Create(std::string_view xml, IDialogBuilderCallback* callback = nullptr,
                     CPaintManagerUI* manager = nullptr, CControlUI* parent = nullptr);
  std::unique_ptr<CControlUI> Build(std::string_view xml, IDialogBuilderCallback* callback,
                                    CPaintManagerUI* manager);
  const std::string& GetLastErrorMessage() const { return error_; }

 private:
  bool LoadDocument(std::string_view xml, std::string* text);
  void ApplyWindow(const pugi::xml_node& window, CPaintManagerUI* manager);
  std::unique_ptr<CControlUI> BuildControl(const pugi::xml_node& node, CControlUI* parent,
                                           IDialogBuilderCallback* callback, CPaintManagerUI* manager, int depth);
  void BuildChildren(const pugi::xml_node& node, CControlUI* parent, IDialogBuilderCallback* callback,
                     CPaintManagerUI* manager, int depth);
  bool AddToParent(CControlUI* parent, std::unique_ptr<CControlUI> child);

  std::string error_;
  // An included layout goes on counting from where its Include stands, and
  // every layout of one build shares one count of the controls made, so a
  // layout that includes itself, or includes many times over, ends.
  int start_depth_ = 0;
  std::shared_ptr<int> controls_made_ = std::make_shared<int>(0);
};

// A new control of one of the kit's classes by its tag ("Button",
// "VerticalLayout", ...); null for a tag the kit does not know.
CControlUI* CreateBuiltinControl(std::string_view tag);

}  // namespace DuiLib
