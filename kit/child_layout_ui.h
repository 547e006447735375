#pragma once
// A container whose content is another layout file ("xmlfile"), built when
// the control joins its window, with the window's builder callback for the
// program's own tags. A file that cannot be built leaves it empty.

#include "kit/container_ui.h"

namespace DuiLib {

class CChildLayoutUI : public CContainerUI {
 public:
  std::string_view GetClass() const override { return "ChildLayoutUI"; }
  void* GetInterface(std::string_view name) override;

  const std::string& GetChildLayoutXML() const { return xml_file_; }
  void SetChildLayoutXML(std::string_view file) { xml_file_ = file; }
  // Builds the layout now (once); false when the file cannot be built.
  bool BuildChildLayout();

  void DoInit() override;
  void SetAttribute(std::string_view name, std::string_view value) override;

 private:
  std::string xml_file_;
  bool built_ = false;
};

}  // namespace DuiLib
