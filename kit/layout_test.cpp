/*
 * Builds small windows from XML, runs the layout and compares control positions with rectangles
 * worked out by hand. A parameterised table covers the placement rules in a 200 x 100 window, and
 * separate tests cover what needs several steps: relayout after a change, scrolling, and very
 * large totals. Positions are read after UpdateLayout, since that is what assigns them.
 */
#include <gtest/gtest.h>

#include "kit/container_ui.h"
#include "kit/dialog_builder.h"
#include "kit/paint_manager_ui.h"

namespace DuiLib {
namespace {

// One window and the controls worth checking in it. Rectangles are in window coordinates, so a
// nested control includes its parent's offset, and controls left out of the list are not compared.
struct LayoutCase {
  const char* name;
  const char* xml;  // a 200 x 100 window
  // Expected rectangles of named controls as "l,t,r,b".
  std::vector<std::pair<const char*, const char*>> expected;
};

// Writes a rectangle in the table's own notation, so a failed comparison prints both sides in the
// same readable form.
std::string Describe(const RECT& rc) {
  return std::to_string(rc.left) + "," + std::to_string(rc.top) + "," + std::to_string(rc.right) + "," +
         std::to_string(rc.bottom);
}

class LayoutTable : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(LayoutTable, PlacesControls) {
  const LayoutCase& c = GetParam();
  CPaintManagerUI manager;
  CDialogBuilder builder;
  CControlUI* root = builder.Create(c.xml, nullptr, &manager);
  // Stops the case here with the builder's message, since the steps below need a root.
  ASSERT_NE(root, nullptr) << builder.GetLastErrorMessage();
  manager.AttachDialog(root);
  manager.SetClientSize(200, 100);
  manager.UpdateLayout();
  for (const auto& [name, rect] : c.expected) {
    CControlUI* control = manager.FindControl(std::string_view(name));
    ASSERT_NE(control, nullptr) << name;
    // The left side is a std::string, so the text of rect is compared and not its address.
    EXPECT_EQ(Describe(control->GetPos()), rect) << c.name << ": " << name;
  }
}

// Stretching controls split what fixed ones leave: 100 - 30 = 70 gives b and c 35 each. Inset and
// padding add up: 5 + 10 puts the left edge at 15, and 200 - 5 - 20 the right edge at 175. With
// bounds, a stops at 30 and c takes its 120, so b gets the remaining 50. In the limit case a
// single height or padding is held at 65536 in size, yet positions may go past it: b ends at
// 131072.
INSTANTIATE_TEST_SUITE_P(
    Layouts, LayoutTable,
    ::testing::Values(
        LayoutCase{"fixed and stretching share the rest",
                   "<VerticalLayout><Control name='a' height='30'/><Control name='b'/><Control name='c'/>"
                   "</VerticalLayout>",
                   {{"a", "0,0,200,30"}, {"b", "0,30,200,65"}, {"c", "0,65,200,100"}}},
        LayoutCase{"horizontal with fixed width and child padding",
                   "<HorizontalLayout childpadding='10'><Control name='a' width='50'/><Control name='b'/>"
                   "</HorizontalLayout>",
                   {{"a", "0,0,50,100"}, {"b", "60,0,200,100"}}},
        LayoutCase{"padding and inset shrink the child",
                   "<VerticalLayout inset='5,5,5,5'><Control name='a' padding='10,2,20,0' height='20'/>"
                   "</VerticalLayout>",
                   {{"a", "15,7,175,27"}}},
        LayoutCase{"a hidden control takes no space",
                   "<VerticalLayout><Control name='a' height='40' visible='false'/><Control name='b'/>"
                   "</VerticalLayout>",
                   {{"b", "0,0,200,100"}}},
        LayoutCase{"float controls sit at their pos inside the parent",
                   "<VerticalLayout><Control name='top' height='20'/><HorizontalLayout name='h'>"
                   "<Control name='f' float='true' pos='10,5,40,25'/><Control name='g'/></HorizontalLayout>"
                   "</VerticalLayout>",
                   {{"h", "0,20,200,100"}, {"f", "10,25,40,45"}, {"g", "0,20,200,100"}}},
        LayoutCase{"minimum and maximum bound the shared size",
                   "<HorizontalLayout><Control name='a' maxwidth='30'/><Control name='b'/>"
                   "<Control name='c' minwidth='120'/></HorizontalLayout>",
                   {{"a", "0,0,30,100"}, {"b", "30,0,80,100"}, {"c", "80,0,200,100"}}},
        LayoutCase{
            "nested containers",
            "<VerticalLayout><HorizontalLayout height='40'><Control name='l' width='60'/>"
            "<VerticalLayout><Control name='r1'/><Control name='r2' height='10'/></VerticalLayout>"
            "</HorizontalLayout><Control name='bottom'/></VerticalLayout>",
            {{"l", "0,0,60,40"}, {"r1", "60,0,200,30"}, {"r2", "60,30,200,40"}, {"bottom", "0,40,200,100"}}},
        LayoutCase{
            "measures beyond the limit are held at it",
            "<VerticalLayout><Control name='a' height='2147483647' maxheight='2147483647'/>"
            "<Control name='b' height='99999999' maxheight='99999999'/>"
            "<Control name='c' height='10' padding='-2147483648,0,0,0'/></VerticalLayout>",
            {{"a", "0,0,200,65536"}, {"b", "0,65536,200,131072"}, {"c", "-65536,131072,-55537,131082"}}},
        LayoutCase{"tab layout shows only the selected page",
                   "<TabLayout name='t' selectedid='1'><Control name='p0'/><Control name='p1'/></TabLayout>",
                   {{"p1", "0,0,200,100"}}}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) {
      std::string name;
      // GoogleTest accepts letters, digits and underscores in these names, so "nested containers"
      // becomes nested_containers. Two case names must still differ after the replacement.
      for (const char* p = info.param.name; *p != '\0'; ++p) name += std::isalnum(*p) ? *p : '_';
      return name;
    });

TEST(Layout, HidingAControlReflowsItsSiblings) {
  CPaintManagerUI manager;
  CDialogBuilder builder;
  manager.AttachDialog(builder.Create(
      "<VerticalLayout><Control name='a' height='40'/><Control name='b' height='20'/></VerticalLayout>", nullptr,
      &manager));
  manager.SetClientSize(100, 100);
  manager.UpdateLayout();
  // Hiding a gives up its 40, so b moves from y 40 to the top and keeps its height of 20.
  manager.FindControl("a")->SetVisible(false);
  manager.UpdateLayout();
  EXPECT_EQ(Describe(manager.FindControl("b")->GetPos()), "0,0,100,20");
  manager.FindControl("b")->SetFixedHeight(50);
  manager.UpdateLayout();
  EXPECT_EQ(Describe(manager.FindControl("b")->GetPos()), "0,0,100,50");
}

TEST(Layout, ScrollingContainerOffsetsItsChildren) {
  CPaintManagerUI manager;
  CDialogBuilder builder;
  std::string xml = "<VerticalLayout name='v' vscrollbar='true'>";
  for (int i = 0; i < 10; ++i) xml += "<Control name='c" + std::to_string(i) + "' height='30'/>";
  xml += "</VerticalLayout>";
  manager.AttachDialog(builder.Create(xml, nullptr, &manager));
  manager.SetClientSize(100, 100);
  manager.UpdateLayout();
  auto* v = static_cast<CContainerUI*>(manager.FindControl("v"));
  // Ten children of 30 make 300, and 300 less the visible 100 leaves 200 to scroll.
  EXPECT_EQ(v->GetScrollRange().cy, 200);
  v->SetScrollPos(SIZE{0, 45});
  manager.UpdateLayout();
  // Unscrolled, c2 starts at 2 * 30 = 60; scrolled by 45 it starts at 15. Its right edge at 84
  // leaves 16 of the 100 for the bar.
  EXPECT_EQ(manager.FindControl("c2")->GetPos().top, 15);
  // The children give way to the bar.
  EXPECT_EQ(manager.FindControl("c2")->GetPos().right, 84);
  // A position past the end is cut to the range as soon as it is set, with no new layout needed.
  v->SetScrollPos(SIZE{0, 1000});
  EXPECT_EQ(v->GetScrollPos().cy, 200);
}

// Children whose sizes add up far beyond int: each is placed after the one
// before it until the positions reach the limit, where the rest are held.
TEST(Layout, ChildrenAddingUpBeyondIntAreHeldAtTheLimitInOrder) {
  CPaintManagerUI manager;
  CDialogBuilder builder;
  std::string xml = "<VerticalLayout name='v'>";
  const int children = 40000;  // 40000 * 65536 > INT_MAX
  // The heights total 2621440000, more than the int maximum of 2147483647, so a plain int sum
  // would overflow. The children have no names and are reached by index below.
  for (int i = 0; i < children; ++i) xml += "<Control height='65536'/>";
  xml += "</VerticalLayout>";
  manager.AttachDialog(builder.Create(xml, nullptr, &manager));
  manager.SetClientSize(100, 100);
  manager.UpdateLayout();
  auto* v = static_cast<CContainerUI*>(manager.FindControl("v"));
  ASSERT_EQ(v->GetCount(), children);
  // Starting at -1 lets the first child sit at 0. Equal tops are allowed because children beyond
  // the limit share one position; a smaller top would mean a sum had wrapped round.
  int top = -1;
  for (int i = 0; i < children; ++i) {
    const RECT pos = v->GetItemAt(i)->GetPos();
    // ASSERT ends the test at the first child out of order instead of reporting thousands of them.
    ASSERT_GE(pos.top, top) << "child " << i;
    top = pos.top;
  }
  EXPECT_EQ(top, kMaxCoordinate);
}

}  // namespace
}  // namespace DuiLib
