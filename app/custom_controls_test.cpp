/*
 * Checks the tag lookup from both sides: known tags give the expected class, and near misses give
 * null.
 */
#include <gtest/gtest.h>

#include <memory>

#include "app/custom_controls.h"
#include "kit/control_ui.h"
#include "kit/paint_manager_ui.h"

namespace app {
namespace {

TEST(CustomControls, EachOwnTagMakesItsOwnClass) {
  DuiLib::CPaintManagerUI manager;
  const struct {
    const char* tag;
    const char* control_class;
  } cases[] = {
      {"ArrowButton", "ArrowButtonUI"},
      {"ArrowOption", "ArrowOptionUI"},
      {"MenuButton", "MenuButtonUI"},
  };
  for (const auto& c : cases) {
    // Takes over the raw pointer, so the control is freed also when an ASSERT leaves the test
    // early, and before the manager.
    std::unique_ptr<DuiLib::CControlUI> control(CreateCustomControl(c.tag, &manager));
    ASSERT_NE(control, nullptr) << c.tag;
    EXPECT_EQ(control->GetClass(), c.control_class) << c.tag;
  }
}

TEST(CustomControls, OtherTagsAreLeftToTheKit) {
  DuiLib::CPaintManagerUI manager;
  // These miss by letter case, by a trailing space, by being empty or by running on after a known
  // tag.
  for (const char* tag : {"Button", "arrowbutton", "ArrowButton ", "", "UrlComboElement", "WndControl"}) {
    std::unique_ptr<DuiLib::CControlUI> control(CreateCustomControl(tag, &manager));
    EXPECT_EQ(control, nullptr) << '"' << tag << '"';
  }
}

}  // namespace
}  // namespace app
