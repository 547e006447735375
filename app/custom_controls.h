#pragma once
// The control factory of the main window: turns the program's own tags of
// the skin's layouts into the program's control classes.
//
// Tags are compared exactly (case matters); a tag that is not one of the
// program's gives null and the kit builds its own control (or drops the
// tag). Controls that build layouts of their own or find the main window's
// parts are given the main window's paint manager (borrowed; it outlives
// its controls).
//
// The caller owns the new control (the kit's builder hands it to its
// parent). Window thread only.

#include <string_view>

#include "kit/dialog_builder.h"

namespace DuiLib {
class CPaintManagerUI;
}

namespace app {

DuiLib::CControlUI* CreateCustomControl(std::string_view tag, DuiLib::CPaintManagerUI* main_manager);

// The factory as the kit's builder callback, for the main window and the
// layouts its controls build.
class MainControlFactory : public DuiLib::IDialogBuilderCallback {
 public:
  explicit MainControlFactory(DuiLib::CPaintManagerUI* main_manager) : main_manager_(main_manager) {}
  DuiLib::CControlUI* CreateControl(std::string_view class_name) override {
    return CreateCustomControl(class_name, main_manager_);
  }

 private:
  DuiLib::CPaintManagerUI* main_manager_;
};

}  // namespace app
