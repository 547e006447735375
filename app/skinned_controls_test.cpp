/*
 * Builds small windows from XML text, drives them with simulated mouse, keyboard and timer input,
 * and checks what the controls then show, notify or ask of the main window. ControlWindow holds
 * the window under test and records notifications in its seen list, while FakeMainWindow records
 * the requests that reach the main window as plain strings. Tests that derive from SkinnedControls
 * share the program skin, which is set up once per suite before any window is built. The last test
 * loads the complete main layout and renders it once.
 */
#include <glib.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/arrow_option_animation_ui.h"
#include "app/cache_box_button.h"
#include "app/control_test_support.h"
#include "app/data_vertical_layout_ui.h"
#include "app/fake_main_window.h"
#include "app/history_button_ui.h"
#include "app/menu_button_ui.h"
#include "app/tab_control_ui.h"
#include "app/tab_title_item_ui.h"
#include "app/tool_button_ui.h"
#include "app/url_combo_ui.h"
#include "kit/scroll_bar_ui.h"
#include "platform/window_messages.h"

namespace app {
namespace {

using app_testing::ControlWindow;
using app_testing::FakeMainWindow;

class SkinnedControls : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { app_testing::UseProgramSkin(); }
};

uint32_t Pixel(cairo_surface_t* surface, int x, int y) {
  // Cairo may hold back drawing, so the surface is flushed before its memory is read directly.
  cairo_surface_flush(surface);
  // The stride counts bytes and can be wider than the visible row, so the row is found with byte
  // arithmetic first and only then read as 32-bit pixels.
  const unsigned char* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
  return reinterpret_cast<const uint32_t*>(row)[x];
}

TEST(GreyBitmap, EachPixelBecomesTheMeanOfItsColoursWithItsAlpha) {
  cairo_surface_t* source = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 3, 2);
  // Each value is alpha, red, green, blue from the high byte down. For 0xFF306090 the mean is (48
  // + 96 + 144) / 3 = 96, or 0x60, in all three colours. The fifth pixel shows that the division
  // rounds down: 1 / 3 gives 0.
  const uint32_t pixels[] = {0xFF306090, 0x80102030, 0x00000000, 0xFFFFFFFF, 0xFF010000, 0xFF0000FF};
  for (int i = 0; i < 6; ++i) {
    // Index i runs row by row over a 3 by 2 picture: i = 4 lands in row 1, column 1.
    auto* row = cairo_image_surface_get_data(source) + (i / 3) * cairo_image_surface_get_stride(source);
    reinterpret_cast<uint32_t*>(row)[i % 3] = pixels[i];
  }
  // Cairo has to be told that the pixels were changed behind its back, or it may go on using what
  // it had cached.
  cairo_surface_mark_dirty(source);
  cairo_surface_t* grey = MakeGreyBitmap(source);
  const uint32_t expected[] = {0xFF606060, 0x80202020, 0x00000000, 0xFFFFFFFF, 0xFF000000, 0xFF555555};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(Pixel(grey, i % 3, i / 3), expected[i]) << i;
  // The grey picture is a surface of its own, released separately from its source.
  cairo_surface_destroy(grey);
  cairo_surface_destroy(source);
}

TEST_F(SkinnedControls, ToolButtonsShowAGreyCopyWhileDisabled) {
  // Three ways to name an image: a file key with a part of the picture, a bare file name, and a
  // file key whose picture does not exist.
  ControlWindow w(R"(<HorizontalLayout>
      <ToolButton name="file" width="32" bkimage="file='toolbutton.png' source='32,0,64,32'"/>
      <ToolButton name="bare" width="32" bkimage="toolbutton.png"/>
      <ToolButton name="missing" width="32" bkimage="file='nothing.png' source='0,0,8,8'"/></HorizontalLayout>)");
  auto* button = w.Find<ToolButtonUI>("file");
  // The suffix goes inside the quotes of the file key, right after the name, and the source
  // rectangle is carried over unchanged.
  EXPECT_EQ(button->GetDisabledImageText(), "file='toolbutton.pngdisabled' source='32,0,64,32'");
  const DuiLib::TImageInfo* colour = w.manager.GetImage("toolbutton.png");
  const DuiLib::TImageInfo* grey = w.manager.GetImage("toolbutton.pngdisabled");
  ASSERT_NE(grey, nullptr);
  // Equal sizes matter because the same source rectangle, 32,0,64,32, is applied to both pictures.
  EXPECT_EQ(grey->nX, colour->nX);
  EXPECT_EQ(grey->nY, colour->nY);
  // The point (40, 16) lies inside the button's part of the picture. A pixel is grey when red,
  // green and blue are equal, so two comparisons against blue are enough.
  const uint32_t p = Pixel(grey->surface, 40, 16);
  EXPECT_EQ((p >> 16) & 0xFF, p & 0xFF);
  EXPECT_EQ((p >> 8) & 0xFF, p & 0xFF);

  button->SetEnabled(false);
  EXPECT_EQ(button->GetBkImage(), "file='toolbutton.pngdisabled' source='32,0,64,32'");
  // Disabling leaves no state bit set; the button shows its state through the swapped background
  // alone.
  EXPECT_EQ(button->GetButtonState(), 0u);
  button->SetEnabled(true);
  // Enabling brings back the exact original text, so the swap can be repeated.
  EXPECT_EQ(button->GetBkImage(), "file='toolbutton.png' source='32,0,64,32'");

  auto* bare = w.Find<ToolButtonUI>("bare");  // no file key: keeps its image
  bare->SetEnabled(false);
  EXPECT_EQ(bare->GetBkImage(), "toolbutton.png");
  auto* missing = w.Find<ToolButtonUI>("missing");  // text kept, but no grey image to draw
  missing->SetEnabled(false);
  EXPECT_EQ(missing->GetBkImage(), "file='nothing.pngdisabled' source='0,0,8,8'");
  EXPECT_EQ(w.manager.GetImage("nothing.pngdisabled"), nullptr);
}

TEST_F(SkinnedControls, CacheBoxLightsUpWhileTheMouseIsOnItsButton) {
  ControlWindow w(R"(<HorizontalLayout><HorizontalLayout name="cacheboxex" width="44">
      <CacheBoxButton name="drop"/></HorizontalLayout><Control name="away"/></HorizontalLayout>)");
  // The picture changes on the layout named cacheboxex around the button, not on the button
  // itself, and changes back when the mouse moves to a control outside it.
  w.MoveTo(w.Find("drop"));
  EXPECT_EQ(w.Find("cacheboxex")->GetBkImage(), CacheBoxButton::kHotBoxImage);
  w.MoveTo(w.Find("away"));
  EXPECT_EQ(w.Find("cacheboxex")->GetBkImage(), CacheBoxButton::kNormalBoxImage);
}

// Fixture for a script row with a header and two pages that start hidden. The window is 900 high
// so that the opened row, about 416, fits without being squeezed.
class ScriptRow : public ::testing::Test {
 protected:
  ScriptRow()
      : w(R"(<VerticalLayout><ArrowOptionAnimation name="row" height="140">
          <ArrowOptionAnimationHeader name="header" height="132"/>
          <ArrowOption name="p1" height="132" visible="false"/><ArrowOption name="p2" height="132" visible="false"/>
          </ArrowOptionAnimation><Control/></VerticalLayout>)",
          400, 900) {}
  ArrowOptionAnimationUI* row() { return w.Find<ArrowOptionAnimationUI>("row"); }
  // Fires the row's timer by hand instead of waiting for real time, and returns the number of
  // ticks used. The limit of 1000 makes an animation that never ends fail a check rather than hang
  // the test. The closing layout pass settles positions before they are measured.
  int RunAnimation() {
    int ticks = 0;
    while (row()->IsAnimating() && ticks < 1000) {
      w.manager.FireTimer(row(), ArrowOptionAnimationUI::kTimerId);
      ++ticks;
    }
    w.manager.UpdateLayout();
    return ticks;
  }
  // Measures from the row's own top, so the result does not depend on where the row stands in the
  // window.
  int TopBelowRow(const char* name) { return w.Find(name)->GetPos().top - row()->GetPos().top; }
  // Searches from the newest notification back, so after several double clicks it reports the
  // latest one. The value 99 means none was found and cannot be mistaken for the flags 0 and 1.
  DuiLib::WPARAM LastRowDoubleClickFlag() {
    for (auto it = w.seen.rbegin(); it != w.seen.rend(); ++it) {
      if (it->sType == "double_click" && it->pSender == row()) return it->wParam;
    }
    return 99;
  }
  ControlWindow w;
};

TEST_F(ScriptRow, ADoubleClickOnTheHeaderSlidesThePagesOpenAndAnotherShutsThem) {
  w.DoubleClick(w.Find("header"));
  // One double click gives two notifications: one from the header that was hit and one from the
  // row around it.
  EXPECT_EQ(w.CountSeen("double_click", w.Find("header")), 1);
  ASSERT_EQ(w.CountSeen("double_click", row()), 1);
  EXPECT_EQ(LastRowDoubleClickFlag(), 0u);  // the row was shut when it started
  // The pages become visible at the start of the slide, before the first timer tick.
  EXPECT_TRUE(w.Find("p1")->IsVisible());
  w.DoubleClick(w.Find("header"));  // ignored while moving
  EXPECT_EQ(w.CountSeen("double_click", row()), 1);

  const int ticks = RunAnimation();
  EXPECT_GT(ticks, 20);  // it moves, and ends
  EXPECT_TRUE(row()->IsExpanded());
  EXPECT_EQ(TopBelowRow("header"), 0);
  // Each page ends about 142 below the one before it, so the second stands at 2 * 142 = 284. The
  // row then reaches to the bottom of that page: 284 + 132 = 416.
  EXPECT_NEAR(TopBelowRow("p1"), 142, 5);
  EXPECT_NEAR(TopBelowRow("p2"), 284, 10);
  EXPECT_NEAR(row()->GetHeight(), 284 + 132, 10);

  w.DoubleClick(w.Find("header"));
  // The flag is 1 this time because the row was open when the double click came.
  EXPECT_EQ(LastRowDoubleClickFlag(), 1u);
  RunAnimation();
  EXPECT_FALSE(row()->IsExpanded());
  // Hiding is checked after the animation has run, since the pages have to stay visible while they
  // slide shut.
  EXPECT_FALSE(w.Find("p1")->IsVisible());
  EXPECT_FALSE(w.Find("p2")->IsVisible());
}

TEST_F(SkinnedControls, EnterInTheUrlBoxNavigatesAndArrowsOpenTheList) {
  ControlWindow w(R"(<VerticalLayout><UrlCombo name="UrlCombo" height="28"/><UrlEdit name="UrlEdit" height="28"/>
      <Button name="NavigateToolBtn" height="28"/></VerticalLayout>)");
  // Keys go to the focused control, so the focus decides which control handles them.
  w.Find("UrlEdit")->SetFocus();
  w.Key(DuiLib::VK_DOWN);
  EXPECT_EQ(w.host.opened_combo, w.Find("UrlCombo"));
  // Cleared so that the check after the second key cannot pass on the result of the first.
  w.host.opened_combo = nullptr;
  w.Key(DuiLib::VK_UP);
  EXPECT_EQ(w.host.opened_combo, w.Find("UrlCombo"));
  // The arrow keys open the list without putting anything in the box.
  EXPECT_TRUE(w.Find<DuiLib::CEditUI>("UrlEdit")->GetText().empty());

  w.Find("UrlCombo")->SetFocus();
  // Enter is pressed with the combo focused, yet the click is reported with the navigate button as
  // its sender, so handlers of that button need no separate case for the keyboard.
  w.Key(DuiLib::VK_RETURN);
  EXPECT_EQ(w.CountSeen("click", w.Find("NavigateToolBtn")), 1);
}

// Stands in for an opened drop-down list and only remembers whether it was asked to close.
class OpenList : public DuiLib::IComboDropDown {
 public:
  void CloseDropDown() override { closed = true; }
  bool closed = false;
};

TEST_F(SkinnedControls, ChoosingAnAddressKeepsTheListOpenAndGivesItWithoutMarkup) {
  ControlWindow w(R"(<UrlCombo name="UrlCombo" itemshowhtml="true"/>)");
  auto* combo = w.Find<UrlComboUI>("UrlCombo");
  for (const char* text : {"<i default_icon.png> http://a.example/ ", "<i x.png><b>b.example</b>"}) {
    auto* entry = new UrlComboElementUI();
    // The combo takes the entries over, so the test does not delete them.
    entry->SetText(text);
    combo->Add(entry);
  }
  OpenList list;
  combo->SetDropDown(&list);
  ASSERT_TRUE(combo->SelectItem(1));
  // Selecting an item by code announces the choice once but leaves the list open.
  EXPECT_FALSE(list.closed);
  EXPECT_TRUE(combo->IsDropDownOpen());
  EXPECT_EQ(w.CountSeen("itemselect", combo), 1);
  EXPECT_EQ(combo->GetPlainText(), "b.example");
  EXPECT_EQ(combo->GetPlainItemText(0), "http://a.example/");
  // Only items 0 and 1 exist; an index past them gives an empty text instead of failing.
  EXPECT_EQ(combo->GetPlainItemText(5), "");
  // The list is declared after the window and is destroyed before it, so the combo must let go of
  // the pointer first.
  combo->SetDropDown(nullptr);
}

TEST(StripMarkup, RemovesWholeTagsAndTrims) {
  const struct {
    const char* text;
    const char* plain;
  } cases[] = {{"<i a.png> http://x/", "http://x/"},
               {"  plain  ", "plain"},
               {"a<b>c</b>d", "acd"},
               {"a < b", "a < b"},  // no closing bracket: left alone
               {"x > y <z>", "x > y"},
               {"", ""}};
  // Tags are dropped with everything between their brackets while text between two tags stays:
  // "a<b>c</b>d" loses <b> and </b> and gives "acd". A lone closing bracket is ordinary text.
  for (const auto& c : cases) EXPECT_EQ(StripMarkup(c.text), c.plain) << c.text;
}

// A message target that stores each message in order of arrival and answers 0.
class Receiver : public platform::MessageTarget {
 public:
  intptr_t OnWindowMessage(uint32_t message, uintptr_t wparam, intptr_t lparam) override {
    messages.push_back({message, wparam, lparam});
    return 0;
  }
  struct Message {
    uint32_t message;
    uintptr_t wparam;
    intptr_t lparam;
  };
  std::vector<Message> messages;
};

TEST_F(SkinnedControls, ClickingAnAddressInTheListPostsItToTheMainWindow) {
  Receiver receiver;
  FakeMainWindow main_window;
  // The fake main window gets a real registered handle, so that posted messages have somewhere to
  // arrive.
  main_window.handle = platform::RegisterWindow(&receiver);
  ControlWindow w(R"(<UrlCombo name="UrlCombo"/>)");
  auto* combo = w.Find<UrlComboUI>("UrlCombo");
  auto* entry = new UrlComboElementUI();
  combo->Add(entry);
  combo->ClickDropDownItem(0);
  // The message is posted, not sent, so it arrives only when the main loop runs. Each pass may
  // wait for an event, and the loop stops at the first message or after 100 passes.
  for (int i = 0; i < 100 && receiver.messages.empty(); ++i) g_main_context_iteration(nullptr, TRUE);
  ASSERT_EQ(receiver.messages.size(), 1u);
  EXPECT_EQ(receiver.messages[0].message, kUrlEntryClickedMessage);
  // The pointer is converted to the control base before it becomes a number, since the address of
  // a base can differ from that of the derived object. A receiver must turn the number back into
  // that same base type.
  EXPECT_EQ(receiver.messages[0].wparam, reinterpret_cast<uintptr_t>(static_cast<DuiLib::CControlUI*>(entry)));
  EXPECT_EQ(receiver.messages[0].lparam, 0);
  // The handle is given up while the receiver it points to still exists.
  platform::UnregisterWindow(main_window.handle);
}

// The fake main window is declared before the control window, so it is built first and destroyed
// last, and is there for as long as the controls are.
class HistoryEntry : public SkinnedControls {
 protected:
  HistoryEntry()
      : w(R"(<HorizontalLayout><HistoryButton name="entry" width="194" height="150"/><Control name="away"/>
          </HorizontalLayout>)") {}
  HistoryButtonUI* entry() { return w.Find<HistoryButtonUI>("entry"); }
  // The search starts at the entry, because every history button contains parts with these same
  // names.
  DuiLib::CButtonUI* Part(const char* name) {
    return static_cast<DuiLib::CButtonUI*>(w.manager.FindSubControlByName(entry(), name));
  }
  FakeMainWindow main_window;
  ControlWindow w;
};

TEST_F(HistoryEntry, WithoutAnAddressItShowsNoCloseButtonAndIgnoresClicks) {
  ASSERT_NE(Part("CommonButton"), nullptr);
  EXPECT_FALSE(Part("CloseButton")->IsVisible());
  // Hovering normally reveals the close button; without an address it stays hidden.
  w.MoveTo(Part("CommonButton"));
  EXPECT_FALSE(Part("CloseButton")->IsVisible());
  w.Click(Part("CommonButton"));
  w.Click(Part("TextButton"));
  EXPECT_TRUE(main_window.calls.empty());
}

TEST_F(HistoryEntry, APageEntryNavigatesAndItsPartsLightUpTogether) {
  entry()->SetHistoryEntry("http://a.example/", "", "file='thumb_default.png'");
  EXPECT_EQ(Part("TextButton")->GetText(), "http://a.example/");  // no title: the address
  EXPECT_EQ(entry()->GetToolTip(), "http://a.example/");
  EXPECT_EQ(Part("CommonButton")->GetBkImage(), "file='thumb_default.png'");
  entry()->SetHistoryEntry("http://a.example/", "A page", "file='thumb_default.png'");
  EXPECT_EQ(Part("TextButton")->GetText(), "A page");

  w.MoveTo(Part("CommonButton"));
  EXPECT_TRUE(Part("CloseButton")->IsVisible());
  // The mouse is on the picture, yet the text part is marked hot too. The next step checks the
  // same the other way round.
  EXPECT_NE(Part("TextButton")->GetButtonState() & DuiLib::UISTATE_HOT, 0u);
  w.MoveTo(Part("TextButton"));  // still over the entry
  EXPECT_TRUE(Part("CloseButton")->IsVisible());
  EXPECT_NE(Part("CommonButton")->GetButtonState() & DuiLib::UISTATE_HOT, 0u);
  w.Click(Part("TextButton"));
  w.Click(Part("CommonButton"));
  // The two parts lead to the same address, and each click gives its own request.
  EXPECT_EQ(main_window.calls, (std::vector<std::string>{"navigate http://a.example/", "navigate http://a.example/"}));
  w.MoveTo(w.Find("away"));
  EXPECT_FALSE(Part("CloseButton")->IsVisible());
}

TEST_F(HistoryEntry, AScriptEntryOpensItsScriptAndCloseRemovesTheEntry) {
  // The entry type decides what a click asks for: the same stored text is now opened as a script
  // instead of being navigated to.
  entry()->SetEntryType(HistoryButtonUI::kScriptEntry);
  entry()->SetHistoryEntry("/home/u/a.ksx", "a.ksx", "");
  w.Click(Part("CommonButton"));
  // The close button is hidden until the mouse is over the entry, so the move has to come before
  // the click on it.
  w.MoveTo(Part("CommonButton"));
  w.Click(Part("CloseButton"));
  // Closing first asks for the entry to be removed and then for a refresh, in that order.
  EXPECT_EQ(main_window.calls, (std::vector<std::string>{"script /home/u/a.ksx", "remove /home/u/a.ksx", "refresh"}));
}

TEST_F(HistoryEntry, AnEntryGivenBeforeTheButtonJoinsItsWindowShowsOnceItDoes) {
  auto* later = new HistoryButtonUI(&w.manager);
  // The button has no window yet, so the data has to be kept until its inner parts exist. Adding
  // it to the root below is what makes them appear.
  later->SetHistoryEntry("http://b.example/", "B", "file='thumb_default.png'");
  static_cast<DuiLib::CContainerUI*>(w.manager.GetRoot())->Add(later);
  auto* text = static_cast<DuiLib::CButtonUI*>(w.manager.FindSubControlByName(later, "TextButton"));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->GetText(), "B");
  EXPECT_EQ(static_cast<DuiLib::CControlUI*>(w.manager.FindSubControlByName(later, "CommonButton"))->GetBkImage(),
            "file='thumb_default.png'");
}

TEST_F(SkinnedControls, TheDataListShowsItsScrollBarOnlyWhileTheMouseIsOverIt) {
  ControlWindow w(R"(<HorizontalLayout><DataVerticalLayout name="DataList" vscrollbar="true" width="200">
      <Control height="900"/></DataVerticalLayout><Control name="away"/></HorizontalLayout>)");
  auto* list = w.Find<DataVerticalLayoutUI>("DataList");
  DuiLib::CScrollBarUI* bar = list->GetVerticalScrollBar();
  ASSERT_NE(dynamic_cast<DataScrollBarUI*>(bar), nullptr);
  // The bar is hidden by giving it the width 0 and shown with the width 9, so the list's bar
  // object exists all the time.
  EXPECT_EQ(bar->GetFixedWidth(), 0);
  w.MoveTo(list);
  EXPECT_EQ(bar->GetFixedWidth(), 9);
  // The new width takes effect with a layout pass, which the bar needs before the mouse can be
  // moved onto it.
  w.manager.UpdateLayout();
  w.MoveTo(bar);  // the bar keeps itself shown
  EXPECT_EQ(bar->GetFixedWidth(), 9);
  w.MoveTo(w.Find("away"));
  EXPECT_EQ(bar->GetFixedWidth(), 0);
}

TEST_F(SkinnedControls, TheMainLayoutIsBuiltFromTheProgramsControls) {
  ControlWindow w("Skin.xml", 1200, 800);
  const struct {
    const char* name;
    const char* control_class;
  } cases[] = {{"DataMenuBtn", "MenuButtonUI"},         {"SaveAllToolBtn", "ToolButtonUI"},
               {"cacheboxlistbtn", "CacheBoxButton"},   {"UrlCombo", "UrlComboUI"},
               {"UrlEdit", "UrlEditUI"},                {"DataList", "DataVerticalLayoutUI"},
               {"HistoryBtn_7", "HistoryButtonUI"},     {"ChartPane", "ChartVerticalLayoutUI"},
               {"UserChart", "TabChartUI"},             {"ChartSet", "CustomTabLayoutUI"}};
  // Comparing class names shows that each XML tag produced the program's own control and not a
  // plain one of the toolkit.
  for (const auto& c : cases) {
    DuiLib::CControlUI* control = w.Find(c.name);
    ASSERT_NE(control, nullptr) << c.name;
    EXPECT_EQ(control->GetClass(), c.control_class) << c.name;
  }
  EXPECT_NE(w.manager.FindSubControlByName(w.Find("HistoryBtn_0"), "CommonButton"), nullptr);
  // The strip refuses tabs until both of its parts are bound, so this comes before the two charts
  // are added.
  w.Find<TabChartUI>("UserChart")->BindTabParts({.titles = "ChartTitle", .pages = "ChartSet"});
  AddChartTab(w.Find<TabChartUI>("UserChart"), "瀑布图", "file='default_icon.png'", nullptr);
  AddChartTab(w.Find<TabChartUI>("UserChart"), "资源", "file='default_icon.png'", nullptr);
  w.Find<HistoryButtonUI>("HistoryBtn_0")->SetHistoryEntry("http://a.example/", "示例页面", "");
  // A disabled button and a selected one are set up so that the single picture covers those states
  // too.
  w.Find("StartPlayToolBtn")->SetEnabled(false);
  w.Find<MenuButtonUI>("DataMenuBtn")->Selected(true);
  cairo_surface_t* surface = w.manager.RenderToSurface();
  EXPECT_EQ(cairo_surface_status(surface), CAIRO_STATUS_SUCCESS);
  // APP_SCREENSHOTS=<folder> keeps the picture for a look by eye.
  if (const char* folder = std::getenv("APP_SCREENSHOTS")) {
    cairo_surface_write_to_png(surface, (std::string(folder) + "/main_layout_controls.png").c_str());
  }
  cairo_surface_destroy(surface);
}

}  // namespace
}  // namespace app
