// The data pane in the program's own layout, without a display: rows
// rebuilt from the hub's items, selection replayed into the charts,
// deletion, script rows opening and shutting, composite thumbnails.

#include "app/data_list_wnd.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/arrow_option_animation_ui.h"
#include "app/arrow_option_ui.h"
#include "app/composite_thumbnail.h"
#include "app/control_test_support.h"
#include "app/data_pane_test_support.h"
#include "kit/container_ui.h"
#include "platform/folders.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using app_testing::Detail;
using app_testing::Item;
using app_testing::Page;
using capture::kBrowsingData;
using capture::kScriptData;

// Hands the layout's notifications to the pane, as the main window does for
// its virtual window "DataWnd".
class PaneRouter : public DuiLib::INotifyUI {
 public:
  // Keeps a reference only, so the pane must outlive the router.
  explicit PaneRouter(DataListWnd& pane) : pane_(pane) {}
  void Notify(DuiLib::TNotifyUI& msg) override { pane_.NotifyPump(msg); }

 private:
  DataListWnd& pane_;
};

// Each test adds items to a real hub, has the pane rebuild its rows, then reads the rows back from
// the control tree and the effects from the recorded chart and host calls. Clicks travel the
// program's way: the manager notifies the router, which passes the message to the pane's message
// map.
class DataPane : public ::testing::Test {
 protected:
  // The skin has to be in place before the first fixture object exists, because window_ loads
  // Skin.xml while it is being constructed. SetUp would be too late for that.
  static void SetUpTestSuite() { app_testing::UseProgramSkin(); }
  void SetUp() override {
    ASSERT_TRUE(pane_.Init(&window_.manager));
    window_.manager.AddNotifier(&router_);
  }
  // The router is destroyed before the window, so it has to be taken off the manager first;
  // otherwise the manager would keep a pointer to a dead object.
  void TearDown() override { window_.manager.RemoveNotifier(&router_); }

  void Add(std::shared_ptr<capture::DataItem> item) { hub_.AppendDataItem(std::move(item)); }

  // Each row as text: "B:<option text>" for a one-option row, "S:<title>|<page>|..."
  // for a script row, "-" for a hidden row without pages.
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    DuiLib::CContainerUI* list = pane_.GetList();
    for (int i = 0; i < list->GetCount(); ++i) {
      auto* row = static_cast<DuiLib::CContainerUI*>(list->GetItemAt(i));
      // Visibility is looked at only for rows without children. A visible one gives "?", which no
      // test expects, so it shows up as a mismatch. Rows with children are listed the same whether
      // shown or hidden.
      if (row->GetCount() == 0) {
        rows.push_back(row->IsVisible() ? "?" : "-");
        continue;
      }
      std::string text = row->GetUserData() == kScriptRowData ? "S:" : "B:";
      for (int j = 0; j < row->GetCount(); ++j) text += (j ? "|" : "") + row->GetItemAt(j)->GetText();
      rows.push_back(text);
    }
    return rows;
  }
  // In a script row child 0 is the header, so page p is child p + 1; in a browsing row the only
  // page is child 0. The row must exist.
  DuiLib::CControlUI* Child(int row, int child) const {
    return static_cast<DuiLib::CContainerUI*>(pane_.GetList()->GetItemAt(row))->GetItemAt(child);
  }
  // Sends the notification alone, with no mouse input behind it, so a test that needs the option
  // itself selected sets that separately.
  void Click(int row, int child) { window_.manager.SendNotify(Child(row, child), DuiLib::DUI_MSGTYPE_CLICK); }
  // Runs a script row's opening or shutting to its end, tick by tick.
  void FinishMoving(int row) {
    // The cast holds for script rows only. Timer ticks are fired by hand because no message loop
    // runs here, and the bound of 1000 turns a movement that never ends into a failed expectation
    // instead of a hang.
    auto* group = static_cast<ArrowOptionAnimationUI*>(pane_.GetList()->GetItemAt(row));
    for (int tick = 0; tick < 1000 && group->IsAnimating(); ++tick) {
      window_.manager.FireTimer(group, ArrowOptionAnimationUI::kTimerId);
    }
  }
  int Shown() {
    std::lock_guard guard(hub_.lock());
    return hub_.shown_index();
  }

  // The order of these members matters: the pane borrows the manager, hub, charts and host, and
  // the router borrows the pane. Members are destroyed in reverse, so each borrower goes before
  // what it borrows.
  app_testing::ControlWindow window_{"Skin.xml", 1280, 800};
  capture::DataControlCenter hub_;
  app_testing::RecordingCharts charts_;
  app_testing::RecordingPaneHost host_;
  DataListWnd pane_{hub_, charts_, host_};
  PaneRouter router_{pane_};
};

TEST_F(DataPane, RowsFollowTheItemsThroughAddingGrowingRemovingAndSelecting) {
  // The test keeps its own pointer to this item, so a later step can add a page to the very object
  // the hub holds and let the next rebuild find it.
  auto script = Item(kScriptData, "/scripts/login.ksx", {Page("http://s.example/one")});
  struct Step {
    const char* what;
    std::function<void()> change;
    std::vector<std::string> rows;
  };
  // The steps build on each other: each starts from the items and rows the previous one left, so
  // they cannot be reordered or run alone.
  const Step steps[] = {
      {"a browsing item", [&] { Add(Item(kBrowsingData, "http://a.example/", {Page("http://a.example/")})); },
       {"B:http://a.example/"}},
      {"a script item with one page is a plain row showing its page's address", [&] { Add(script); },
       {"B:http://a.example/", "B:http://s.example/one"}},
      {"its second page makes it a script row in the same place",
       [&] { script->pages.push_back(Page("http://s.example/two")); },
       {"B:http://a.example/", "S:/scripts/login.ksx|步骤1|步骤2"}},
      {"a page-less browsing item read from a file keeps its place, hidden",
       [&] {
         Add(Item(kBrowsingData, "http://empty.example/", {}));
         Add(Item(kBrowsingData, "http://c.example/", {Page("http://c.example/")}));
       },
       {"B:http://a.example/", "S:/scripts/login.ksx|步骤1|步骤2", "-", "B:http://c.example/"}},
      {"a replay that has no page yet stops the rebuild there",
       [&] {
         // The hub now holds six items but the list stays at four rows: item 4 has no page, and
         // item 5 behind it has to wait even though it has one.
         Add(Item(kScriptData, "/scripts/new.ksx", {}));
         Add(Item(kBrowsingData, "http://late.example/", {Page("http://late.example/")}));
       },
       {"B:http://a.example/", "S:/scripts/login.ksx|步骤1|步骤2", "-", "B:http://c.example/"}},
      {"the deletion of the first item takes its row",
       [&] {
         // Item 4 has no row yet, and its deletion must still succeed; with it gone the late item
         // gets its row. Going from the higher index to the lower keeps index 4 valid. A failed
         // ASSERT leaves only this lambda, so the loop would still go on to compare the rows.
         ASSERT_TRUE(pane_.DeleteDataItem(4));
         ASSERT_TRUE(pane_.DeleteDataItem(0));
       },
       {"S:/scripts/login.ksx|步骤1|步骤2", "-", "B:http://c.example/", "B:http://late.example/"}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.change();
    pane_.ShowHistoryData();
    EXPECT_EQ(Rows(), step.rows);
  }
  // Rows and items are in step: the option of row 2 is item 2's page.
  Click(2, 0);
  EXPECT_EQ(Shown(), 2);
  // FindSelectedDataItem goes by the selected header or page in the rows, not by the hub's shown
  // index, so the option is selected by hand here.
  static_cast<DuiLib::COptionUI*>(Child(2, 0))->Selected(true);
  EXPECT_EQ(pane_.FindSelectedDataItem(), 2);
  EXPECT_EQ(charts_.calls.back(), "page_end");
  EXPECT_EQ(charts_.calls[charts_.calls.size() - 2], "document_complete 900 http://c.example/");
  EXPECT_FALSE(pane_.DeleteDataItem(7));
}

TEST_F(DataPane, SelectingAPageReplaysItsElementsAndMilestonesIntoTheChartsInOrder) {
  // The second record is made with false and gives no chart call. The third keeps its stored
  // position, so the calls name elements 0 and 2, not 0 and 1.
  Add(Item(kBrowsingData, "http://a.example/",
           {Page("http://a.example/", {Detail("http://a.example/"), Detail("http://a.example/broken", false),
                                       Detail("http://a.example/app.js")})}));
  auto no_address = Page("");
  Add(Item(kScriptData, "/s.ksx", {Page("http://s.example/"), no_address}));
  pane_.ShowHistoryData();
  charts_.calls.clear();
  Click(0, 0);
  EXPECT_EQ(charts_.calls, (std::vector<std::string>{"reset", "element 0 http://a.example/ state 4",
                                                      "element 2 http://a.example/app.js state 4", "start_render 120",
                                                      "first_screen 340", "document_complete 900 http://a.example/",
                                                      "page_end"}));
  EXPECT_EQ(Shown(), 0);
  // These calls are not cleared before the click, so the list covers everything the host was asked
  // since the fixture was built, the rebuild included.
  EXPECT_EQ(host_.calls, (std::vector<std::string>{"save all state", "save selected state", "toggle chart",
                                                    "save selected state"}));

  charts_.calls.clear();
  Click(0, 0);  // the same page again: nothing to replay
  EXPECT_TRUE(charts_.calls.empty());
  Click(1, 0);  // a script row's header selects nothing
  EXPECT_TRUE(charts_.calls.empty());
  Click(1, 2);  // its second page has no address: no document complete
  EXPECT_EQ(charts_.calls, (std::vector<std::string>{"reset", "start_render 120", "first_screen 340", "page_end"}));
  EXPECT_EQ(Shown(), 1);
  {
    // The block releases the hub's lock before the pane is called again below. The page index does
    // not count the header, so the click on child 2 gives current_page 1.
    std::lock_guard guard(hub_.lock());
    EXPECT_EQ(hub_.items()[1]->current_page, 1);
  }
  // The page comes first and the item second. Page 2 is one past the end of item 1, which has two
  // pages; the other two calls try an item past the end and a negative page.
  EXPECT_FALSE(pane_.SelectDataItem(2, 1));
  EXPECT_FALSE(pane_.SelectDataItem(0, 5));
  EXPECT_FALSE(pane_.SelectDataItem(-1, 0));
}

TEST_F(DataPane, AfterADeletionTheShownItemIsReplayedEvenWhenUnchanged) {
  for (const char* address : {"http://a.example/", "http://b.example/", "http://c.example/"}) {
    Add(Item(kBrowsingData, address, {Page(address)}));
  }
  pane_.ShowHistoryData();
  ASSERT_TRUE(pane_.SelectDataItem(0, 1));
  charts_.calls.clear();
  // Removing an item behind the shown one leaves index 1 and its page as they were. Such a
  // selection would normally replay nothing, so the full run from reset to page_end can only come
  // from the deletion.
  ASSERT_TRUE(pane_.DeleteDataItem(2));  // the shown item stays item 1
  EXPECT_EQ(Shown(), 1);
  EXPECT_EQ(charts_.calls.front(), "reset");
  EXPECT_EQ(charts_.calls.back(), "page_end");
  EXPECT_EQ(pane_.FindSelectedDataItem(), 1);
}

TEST_F(DataPane, TheSelectedRowIsScrolledIntoViewAfterARebuildAndOnSelection) {
  for (int i = 0; i < 8; ++i) {
    const std::string address = "http://" + std::to_string(i) + ".example/";
    Add(Item(kBrowsingData, address, {Page(address)}));
  }
  DuiLib::CContainerUI* list = pane_.GetList();
  auto rebuild_showing = [&](int shown) {
    {
      // The shown index is set directly in the hub, so any scrolling comes from the rebuild and
      // not from a selection. The lock ends with this block, before the rebuild reads the items.
      std::lock_guard guard(hub_.lock());
      hub_.set_shown_index(shown);
    }
    pane_.ShowHistoryData();
    return list->GetScrollPos().cy;
  };
  EXPECT_EQ(rebuild_showing(1), 140);  // the selected row at the top
  const int range = list->GetScrollRange().cy;
  // Both bounds are needed for the checks around them: row 1 can stand at the top only if 140 is
  // within the range, and row 7, whose top is at 980, is clamped only if the range is smaller than
  // that.
  ASSERT_GT(range, 140);
  ASSERT_LT(range, 7 * 140);
  EXPECT_EQ(rebuild_showing(7), range);  // clamped to the range

  const int height = list->GetPos().bottom - list->GetPos().top;
  struct Case {
    int from;
    int item;
    int to;
  };
  // Row i covers 140 * i to 140 * i + 140. Row 6 ends at 980, so in a view 500 high it would need
  // position 480. The second case needs a view at least 280 high, since row 1 ends there.
  const Case cases[] = {
      {140, 0, 0},                     // above the view: its top edge
      {0, 1, 0},                       // wholly in view: unchanged
      {0, 6, 6 * 140 + 140 - height},  // below the view: ends at the bottom edge
      {0, 0, 0},
  };
  for (const Case& c : cases) {
    list->SetScrollPos({0, c.from});
    pane_.ScrollToItem(c.item);
    EXPECT_EQ(list->GetScrollPos().cy, std::min(c.to, range)) << c.item;
  }
}

TEST_F(DataPane, AScriptRowOpensHidingTheOtherRowsAndShutsWhenBrowsingStarts) {
  Add(Item(kBrowsingData, "http://a.example/", {Page("http://a.example/")}));
  Add(Item(kBrowsingData, "http://empty.example/", {}));
  Add(Item(kScriptData, "/s.ksx", {Page("http://s.example/1"), Page("http://s.example/2")}));
  pane_.ShowHistoryData();
  // The pointer is used to the end of the test, so opening and shutting must keep this row object.
  auto* group = static_cast<ArrowOptionAnimationUI*>(pane_.GetList()->GetItemAt(2));
  EXPECT_FALSE(Child(2, 1)->IsVisible());  // shut: the pages hide under the header

  charts_.calls.clear();
  // This only starts the movement; FinishMoving carries it to the end. Opening also selects the
  // first page, child 1, and replays it, which the checks below rely on.
  pane_.ToggleScriptRow(2);
  FinishMoving(2);
  EXPECT_TRUE(group->IsExpanded());
  EXPECT_FALSE(pane_.GetList()->GetItemAt(0)->IsVisible());
  EXPECT_TRUE(static_cast<DuiLib::COptionUI*>(Child(2, 1))->IsSelected());
  EXPECT_EQ(Shown(), 2);
  EXPECT_EQ(charts_.calls.back(), "page_end");

  // Acts only on an open row that is selected and at rest, so the opening has to be finished
  // before this call.
  pane_.CollapseSelectedScriptRow();
  FinishMoving(2);
  EXPECT_FALSE(group->IsExpanded());
  EXPECT_TRUE(pane_.GetList()->GetItemAt(0)->IsVisible());
  EXPECT_FALSE(pane_.GetList()->GetItemAt(1)->IsVisible());  // still no page to show
  pane_.CollapseSelectedScriptRow();                         // shut already: stays shut
  EXPECT_FALSE(group->IsAnimating());
}

TEST_F(DataPane, ALoadingPageAnimatesUntilItsPictureArrives) {
  // A one-page script item has a browsing row too.
  const struct {
    int data_type;
    int play_state;
  } cases[] = {{kBrowsingData, kPlayBrowsing}, {kScriptData, kPlayScript}};
  const fs::path folder = platform::PrivateTempFolder();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data_type);
    auto page = Page("http://a.example/");
    Add(Item(c.data_type, "http://a.example/", {page}));
    // Items stay in the hub from one case to the next, so the row is 0 in the first pass and 1 in
    // the second.
    const int row = static_cast<int>(hub_.items().size()) - 1;
    {
      std::lock_guard guard(hub_.lock());
      hub_.set_current_index(row);
    }
    host_.play_state = c.play_state;
    pane_.ShowHistoryData();
    // This pointer is used again after the second rebuild, so a rebuild must update the existing
    // option instead of replacing it.
    auto* option = static_cast<ArrowOptionUI*>(Child(row, 0));
    EXPECT_TRUE(option->IsAnimating());

    page->screenshots.Clear();
    capture::ScreenshotEntry entry;
    entry.kind = capture::kDocumentCompletePoint;
    entry.small_image_path = app_testing::SolidPicture(folder / "dc_small.png", 10, 200, 10);
    page->screenshots.Append(entry);
    // The picture arrives and the play state turns idle before the same rebuild, so the test does
    // not tell which of the two stops the animation.
    host_.play_state = kPlayIdle;
    pane_.ShowHistoryData();
    EXPECT_FALSE(option->IsAnimating());
    EXPECT_NE(option->GetBkImage().find(entry.small_image_path), std::string::npos);
  }
}

TEST_F(DataPane, AScriptItemsCompositeIsMadeOnceAndDeletedWithTheItem) {
  const fs::path folder = platform::PrivateTempFolder();
  const std::string red = app_testing::SolidPicture(folder / "red.png", 250, 0, 0);
  const std::string green = app_testing::SolidPicture(folder / "green.png", 0, 250, 0);
  auto script = Item(kScriptData, "/s.ksx",
                     {Page("http://s.example/1", {}, red), Page("http://s.example/2", {}, "")});
  Add(script);
  auto pictureless = Item(kScriptData, "/none.ksx", {Page("http://n.example/1"), Page("http://n.example/2")});
  Add(pictureless);
  pane_.ShowHistoryData();
  const fs::path first = pane_.CompositeOf(script.get());
  ASSERT_TRUE(fs::exists(first));
  EXPECT_NE(Child(0, 0)->GetBkImage().find(first.string()), std::string::npos);
  EXPECT_EQ(Child(1, 0)->GetBkImage(), "mutil_layer_bg.png");

  pane_.ShowHistoryData();
  EXPECT_EQ(pane_.CompositeOf(script.get()), first);  // the same pictures: no new file

  // The picture list grows from red alone to red and green, which calls for a new composite under
  // a new file name.
  script->pages[1] = Page("http://s.example/2", {}, green);
  pane_.ShowHistoryData();
  const fs::path second = pane_.CompositeOf(script.get());
  EXPECT_NE(second, first);
  EXPECT_FALSE(fs::exists(first));  // the old picture went
  ASSERT_TRUE(fs::exists(second));

  // The test still holds the item, so the file goes because of the deletion, not because the item
  // is destroyed. That also keeps script.get() valid for the lookup below.
  ASSERT_TRUE(pane_.DeleteDataItem(0));
  EXPECT_FALSE(fs::exists(second));
  EXPECT_TRUE(pane_.CompositeOf(script.get()).empty());
}

TEST(CompositeThumbnail, LaysOutOneToFivePicturesWithTheFirstFourInAGrid) {
  const fs::path folder = platform::PrivateTempFolder();
  const uint8_t colours[5][3] = {{250, 0, 0}, {0, 250, 0}, {0, 0, 250}, {250, 250, 0}, {0, 250, 250}};
  std::vector<std::string> pictures;
  for (int i = 0; i < 5; ++i) {
    pictures.push_back(app_testing::SolidPicture(folder / ("p" + std::to_string(i) + ".png"), colours[i][0],
                                                 colours[i][1], colours[i][2], 200, 120));
  }
  auto pixel = [](const image::Bitmap& b, int x, int y) {
    // Steps by the bitmap's own channel count and reads the first three, so a picture with an
    // alpha channel works too.
    const uint8_t* p = b.row(y) + x * b.channels();
    return std::vector<int>{p[0], p[1], p[2]};
  };
  const std::vector<int> background{108, 119, 140};
  // With n = 5 there are still four places, so the fifth colour is never looked for. The canvas
  // stays 184 by 114 for each n.
  for (int n = 1; n <= 5; ++n) {
    SCOPED_TRACE(n);
    const std::vector<DuiLib::RECT> places = ComputeThumbnailLayout(n);
    ASSERT_EQ(places.size(), static_cast<size_t>(std::min(n, 4)));
    const fs::path file =
        MakeCompositeThumbnail(std::vector<std::string>(pictures.begin(), pictures.begin() + n), folder);
    std::optional<image::Bitmap> canvas = image::LoadImageFile(file);
    ASSERT_TRUE(canvas);
    ASSERT_EQ(canvas->width(), 184);
    ASSERT_EQ(canvas->height(), 114);
    for (size_t m = 0; m < places.size(); ++m) {
      const DuiLib::RECT& rc = places[m];
      // The centre is sampled to stay clear of scaled edges. The pixel just left of the place must
      // still be background, which pins the left edge and shows a gap between neighbours.
      EXPECT_EQ(pixel(*canvas, (rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2),
                (std::vector<int>{colours[m][0], colours[m][1], colours[m][2]}));
      EXPECT_EQ(pixel(*canvas, rc.left - 1, rc.top), background);
    }
    EXPECT_EQ(pixel(*canvas, 2, 2), background);
  }
  EXPECT_EQ(ComputeThumbnailLayout(3)[2].left, 52);
  EXPECT_TRUE(ComputeThumbnailLayout(0).empty());
  EXPECT_TRUE(MakeCompositeThumbnail({}, folder).empty());
  // A picture that does not load leaves its place in the background colour.
  const fs::path file = MakeCompositeThumbnail({(folder / "missing.png").string(), pictures[1]}, folder);
  std::optional<image::Bitmap> canvas = image::LoadImageFile(file);
  ASSERT_TRUE(canvas);
  // The canvas is 184 wide, so x = 47 lies in the left half and x = 137 in the right. The second
  // picture keeps its own place and does not move into the empty one.
  EXPECT_EQ(pixel(*canvas, 47, 56), background);
  EXPECT_EQ(pixel(*canvas, 137, 56), (std::vector<int>{0, 250, 0}));
}

}  // namespace
}  // namespace app
