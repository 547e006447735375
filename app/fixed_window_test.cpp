/*
 * Checks the control factory on a bare dialog that is never shown: an arrow tag must give a
 * control that answers to its interface name, and other kit tags must give null.
 */
#include "app/fixed_window.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class Dialog : public app::FixedWindow {
 protected:
  std::string_view GetWindowClassName() const override { return "UIMainFrame"; }
  std::string GetSkinFile() override { return "<Window/>"; }
};

TEST(FixedWindowFactory, KnowsOnlyTheArrowTags) {
  struct Case {
    const char* tag;
    const char* interface_name;  // null: the kit builds its own control
  };
  Dialog dialog;
  for (const Case& c : {Case{"ArrowButton", "ArrowButton"}, Case{"ArrowOption", "ArrowOption"},
                        Case{"Button", nullptr}, Case{"ToolButton", nullptr}, Case{"MenuButton", nullptr}}) {
    // Called directly, the factory has no control tree to hand its result to, so the test owns it.
    std::unique_ptr<DuiLib::CControlUI> control(dialog.CreateControl(c.tag));
    if (c.interface_name == nullptr) {
      EXPECT_EQ(control, nullptr) << c.tag;
    } else {
      ASSERT_NE(control, nullptr) << c.tag;
      EXPECT_NE(control->GetInterface(c.interface_name), nullptr) << c.tag;
    }
  }
}

}  // namespace
