// The tab strip's index rules, without a browser: tabs without pages.

#include <gtest/gtest.h>

#include "capture/tab_test_support.h"
#include "capture/tab_title_item.h"
#include "capture/web_browser.h"
#include "kit/button_ui.h"
#include "kit/option_ui.h"

namespace capture {
namespace {

using capture_testing::RecordingListener;

// Each test gets its own strip, whose listener and tabs-changed handler record into the fixture. A
// tab's title starts as the address given to AddBrowserTab, so short names such as "a" serve as
// addresses here.
class TabStrip : public ::testing::Test {
 protected:
  void SetUp() override {
    capture_testing::UseProgramSkin();
    tabs_ = new TabBrowser(nullptr);
    ASSERT_TRUE(manager_.AttachDialog(tabs_));
    manager_.SetClientSize(800, 600);
    tabs_->SetBrowserListener(&listener_);
    tabs_->SetTabsChangedHandler([this] { ++tabs_changed_; });
  }

  // Clears the log afterwards, so a test sees the calls of its own steps alone and not one "new"
  // entry for each tab added here.
  void AddTabs(std::initializer_list<const char*> titles) {
    for (const char* title : titles) ASSERT_GE(tabs_->AddBrowserTab(title, ""), 0);
    listener_.calls.clear();
  }

  std::vector<std::string> Titles() const {
    std::vector<std::string> titles;
    for (int i = 0; i < tabs_->GetTabCount(); ++i) titles.push_back(tabs_->GetTitleItem(i)->GetTitle());
    return titles;
  }

  DuiLib::CPaintManagerUI manager_;
  TabBrowser* tabs_ = nullptr;
  RecordingListener listener_{nullptr};
  int tabs_changed_ = 0;
};

TEST_F(TabStrip, OnlyTheFirstTabOfAnEmptyStripBecomesCurrent) {
  EXPECT_EQ(tabs_->AddBrowserTab("a", ""), 0);
  EXPECT_EQ(tabs_->AddBrowserTab("b", ""), 1);
  EXPECT_EQ(tabs_->GetCurrentIndex(), 0);
  EXPECT_EQ(Titles(), (std::vector<std::string>{"a", "b"}));
  // Both tabs are announced to the listener, though the strip selects just the first.
  EXPECT_EQ(listener_.calls, (std::vector<std::string>{"new 1 a", "new 1 b"}));
  EXPECT_EQ(tabs_changed_, 2);
  EXPECT_TRUE(tabs_->GetTitleItem(0)->title_option()->IsSelected());
  EXPECT_FALSE(tabs_->GetTitleItem(1)->title_option()->IsSelected());
}

TEST_F(TabStrip, RemovingATabSelectsTheOneBeforeIt) {
  struct Case {
    const char* name;
    int current_before;
    int removed;
    int current_after;
    std::vector<std::string> titles_after;
  };
  const Case cases[] = {
      {"middle of three", 1, 1, 0, {"a", "c"}},
      {"first of two", 0, 0, 0, {"b"}},
      {"last of three", 2, 2, 1, {"a", "b"}},
      {"only tab", 0, 0, -1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tabs_->RemoveAllTabs();
    // The number of tabs to open is the survivors plus the one removed: two titles left mean a, b
    // and c are opened, none left means a alone.
    const size_t count = c.titles_after.size() + 1;
    const char* all[] = {"a", "b", "c"};
    for (size_t i = 0; i < count; ++i) ASSERT_GE(tabs_->AddBrowserTab(all[i], ""), 0);
    // After the additions tab 0 is current, so each case has to select its own starting tab.
    ASSERT_TRUE(tabs_->SelectTab(c.current_before));
    listener_.calls.clear();

    EXPECT_TRUE(tabs_->RemoveTab(c.removed));
    EXPECT_EQ(tabs_->GetCurrentIndex(), c.current_after);
    EXPECT_EQ(Titles(), c.titles_after);
    EXPECT_EQ(listener_.calls, std::vector<std::string>{"removed " + std::to_string(c.removed)});
  }
}

TEST_F(TabStrip, RemovingAllTabsReportsNoRemovedTab) {
  AddTabs({"a", "b", "c"});
  // AddTabs has already raised the counter; the reset makes the 1 below stand for one report for
  // the whole removal, not one per tab.
  tabs_changed_ = 0;
  tabs_->RemoveAllTabs();
  EXPECT_EQ(tabs_->GetTabCount(), 0);
  EXPECT_EQ(tabs_->GetCurrentIndex(), -1);
  EXPECT_TRUE(listener_.calls.empty());
  EXPECT_EQ(tabs_changed_, 1);
  // The strip works as new afterwards.
  EXPECT_EQ(tabs_->AddBrowserTab("d", ""), 0);
  EXPECT_EQ(tabs_->GetCurrentIndex(), 0);
}

TEST_F(TabStrip, AVetoedTabIsNotAdded) {
  AddTabs({"a"});
  // The listener is still asked, hence the logged "new 1 b"; its refusal makes AddBrowserTab
  // return -1 and leaves the count as it was.
  listener_.veto_every_tab = true;
  EXPECT_EQ(tabs_->AddBrowserTab("b", ""), -1);
  EXPECT_EQ(tabs_->GetTabCount(), 1);
  EXPECT_EQ(listener_.calls, std::vector<std::string>{"new 1 b"});
}

TEST_F(TabStrip, InvalidIndexesChangeNothing) {
  AddTabs({"a", "b"});
  // With two tabs the valid indexes are 0 and 1, so 2 is the nearest invalid one above and -1
  // below.
  for (int index : {-1, 2, 7}) {
    EXPECT_FALSE(tabs_->RemoveTab(index)) << index;
    EXPECT_FALSE(tabs_->SelectTab(index)) << index;
    EXPECT_EQ(tabs_->GetTabBrowserControl(index), nullptr) << index;
    EXPECT_FALSE(tabs_->NavigateTab(index, "http://127.0.0.1/", "")) << index;
    tabs_->SetTabTitle(index, "x");
  }
  // Inserting allows one index more than the others, the end of the strip, so with two tabs 2
  // would be accepted and 3 is the first refused. InsertTab owns the page even when it refuses, so
  // nothing is left to delete here.
  EXPECT_FALSE(tabs_->InsertTab(3, new DuiLib::CControlUI, "x"));
  EXPECT_FALSE(tabs_->InsertTab(-1, new DuiLib::CControlUI, "x"));
  EXPECT_EQ(Titles(), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(tabs_->GetCurrentIndex(), 0);
  EXPECT_TRUE(listener_.calls.empty());
}

TEST_F(TabStrip, TitleClicksSelectAndCloseTabs) {
  AddTabs({"first", "second"});
  manager_.UpdateLayout();
  TabTitleItem* second = tabs_->GetTitleItem(1);
  const DuiLib::RECT title = second->GetPos();
  EXPECT_LE(second->GetWidth(), TabControl::kTitleMaxWidth);
  // Twenty pixels from the left edge, halfway down, is on the title's option and clear of its
  // close button.
  const DuiLib::POINT inside{title.left + 20, (title.top + title.bottom) / 2};
  auto click = [this](DuiLib::POINT point) {
    manager_.HandleInput({DuiLib::InputKind::MouseMove, point});
    manager_.HandleInput({DuiLib::InputKind::ButtonDown, point});
    manager_.HandleInput({DuiLib::InputKind::ButtonUp, point});
  };

  // The click selects the tab, and the pointer it leaves over the title is what shows the close
  // button checked next.
  click(inside);
  EXPECT_EQ(tabs_->GetCurrentIndex(), 1);
  // The close button shows while the pointer is over the item.
  EXPECT_TRUE(second->close_button()->IsVisible());
  EXPECT_FALSE(tabs_->GetTitleItem(0)->close_button()->IsVisible());

  // Read after the pointer has moved onto the title, because the button is hidden until then.
  const DuiLib::RECT close = second->close_button()->GetPos();
  click({(close.left + close.right) / 2, (close.top + close.bottom) / 2});
  EXPECT_EQ(Titles(), std::vector<std::string>{"first"});
  EXPECT_EQ(listener_.calls, std::vector<std::string>{"removed 1"});
  EXPECT_EQ(tabs_->GetCurrentIndex(), 0);
}

TEST_F(TabStrip, DisabledTabWindowsTakeNoClicksAndNewTabsStayDisabled) {
  AddTabs({"first", "second"});
  tabs_->EnableTabWindows(false);
  // Added while the windows are disabled, so the loop below checks that the setting reaches later
  // tabs as well as the two already there.
  ASSERT_GE(tabs_->AddBrowserTab("third", ""), 0);
  manager_.UpdateLayout();
  for (int i = 0; i < tabs_->GetTabCount(); ++i) {
    EXPECT_FALSE(tabs_->GetTitleItem(i)->title_option()->IsMouseEnabled()) << i;
    EXPECT_FALSE(tabs_->GetTabWebBrowser(i)->IsHostWindowEnabled()) << i;
  }
  // Clicks the second title, which would become current if its option took the mouse.
  const DuiLib::RECT title = tabs_->GetTitleItem(1)->GetPos();
  const DuiLib::POINT inside{title.left + 20, (title.top + title.bottom) / 2};
  manager_.HandleInput({DuiLib::InputKind::ButtonDown, inside});
  manager_.HandleInput({DuiLib::InputKind::ButtonUp, inside});
  EXPECT_EQ(tabs_->GetCurrentIndex(), 0);

  tabs_->EnableTabWindows(true);
  EXPECT_TRUE(tabs_->GetTitleItem(2)->close_button()->IsMouseEnabled());
}

TEST_F(TabStrip, TitlesFollowTheirTabs) {
  AddTabs({"a", "b"});
  tabs_->SetTabTitle(1, "新标题");
  EXPECT_EQ(Titles(), (std::vector<std::string>{"a", "新标题"}));
  EXPECT_EQ(tabs_->GetFirstTabTitle(), "a");
  tabs_->RemoveAllTabs();
  EXPECT_EQ(tabs_->GetFirstTabTitle(), "");
}

// The strip's hooks in the order they run.
class HookRecordingStrip : public TabControl {
 public:
  std::vector<std::string> hooks;

 protected:
  void OnBeforeAddTab(int index) override { Record("before add", index); }
  void OnAfterAddTab(int index) override { Record("after add", index); }
  void OnBeforeRemoveTab(int index) override { Record("before remove", index); }
  void OnTabRemoved(int index) override { Record("removed", index); }
  void OnBeforeSelectTab(int index) override { Record("before select", index); }
  void OnAfterSelectTab(int index) override { Record("after select", index); }

 private:
  // Gives entries such as "before add 0".
  void Record(const char* what, int index) { hooks.push_back(what + (" " + std::to_string(index))); }
};

TEST(TabStripHooks, EachChangeRunsItsHooksOnce) {
  capture_testing::UseProgramSkin();
  DuiLib::CPaintManagerUI manager;
  auto* strip = new HookRecordingStrip;
  ASSERT_TRUE(manager.AttachDialog(strip));
  ASSERT_TRUE(strip->InsertTab(0, new DuiLib::CControlUI, "a"));
  // The first tab of an empty strip is also selected, so the select hooks follow the add hooks;
  // the second insertion further down brings the add hooks alone.
  EXPECT_EQ(strip->hooks, (std::vector<std::string>{"before add 0", "after add 0", "before select 0",
                                                    "after select 0"}));
  strip->hooks.clear();
  ASSERT_TRUE(strip->InsertTab(1, new DuiLib::CControlUI, "b"));
  ASSERT_TRUE(strip->SelectTab(1));
  ASSERT_TRUE(strip->RemoveTab(1));
  // Removing tab 1 ends in SelectTab(0), so a closing also runs the select hooks for its
  // neighbour, after "removed 1".
  EXPECT_EQ(strip->hooks, (std::vector<std::string>{"before add 1", "after add 1", "before select 1",
                                                    "after select 1", "before remove 1", "removed 1",
                                                    "before select 0", "after select 0"}));
  EXPECT_EQ(strip->GetCurrentIndex(), 0);
}

}  // namespace
}  // namespace capture
