/*
 * Runs the history pane on the program's main layout with a test home folder, then compares what
 * the buttons hold with the history behind them. Open makes the pane, which reads the history
 * file, so a test that needs its own file writes it first. Icon jobs are collected in a vector
 * instead of being started, and a fake main window supplies the handle. The last two tests drive
 * the pane through HistoryPart, one of them without a window.
 */
#include "app/view_wnd.h"

#include <gtest/gtest.h>

#include <regex>

#include "app/control_test_support.h"
#include "app/fake_main_window.h"
#include "app/history_button_ui.h"
#include "app/history_part.h"
#include "platform/image/image.h"
#include "testing/test_home.h"

namespace app {
namespace {

using testing_support::WriteFileBytes;

// The history pane in the program's own main layout, without a display.
class ViewWndTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { app_testing::UseProgramSkin(); }
  std::filesystem::path Folder() const { return home_.documents() / "Kestrin" / "Ferrolux3.0"; }
  void Open() {
    pane_ = std::make_unique<ViewWnd>([this](SiteIconJob job) { jobs_.push_back(std::move(job)); });
    window_ = std::make_unique<app_testing::ControlWindow>("Skin.xml", 1280, 800);
    pane_->InitViewWnd(&window_->manager);
  }
  // The pane goes first: its destructor takes its delegates off controls that belong to the
  // window.
  void TearDown() override { pane_.reset(); }
  HistoryButtonUI* Button(int i) const { return pane_->GetHistoryButton(i); }
  std::string Thumbnail(int i) const {
    // Reads the picture back from the inner button as text, so the tests compare image texts and
    // no pixels.
    return static_cast<DuiLib::CButtonUI*>(Button(i)->FindSubControl("CommonButton"))->GetBkImage();
  }
  std::string Shown(int i) const { return Button(i)->FindSubControl("TextButton")->GetText(); }

  testing_support::TestHome home_;
  app_testing::FakeMainWindow main_window_;
  std::vector<SiteIconJob> jobs_;
  std::unique_ptr<app_testing::ControlWindow> window_;
  std::unique_ptr<ViewWnd> pane_;
};

TEST_F(ViewWndTest, ButtonsShowTheMostUsedPagesAndScriptsWithTheirImages) {
  const std::string thumbnail = (Folder() / "{THUMB}.png").string();
  const std::string script = (home_.root() / "login.ksx").string();
  WriteFileBytes(script, "<transaction/>");
  // The counts give the order 9, 5, 5, 3, 1, so the page with count 1 falls off the four page
  // buttons. Of the two pages with count 5, one names a thumbnail that exists and the other one
  // that does not, which covers both ways to choose the image.
  WriteFileBytes(Folder() / "history.ini",
                 "[a]\nUrl=http://one.com/\nCount=1\n"
                 "[b]\nUrl=http://five-a.com/\nTitle=five a\nCount=5\nImagePath=" + thumbnail + "\n"
                 "[c]\nUrl=http://five-b.com/\nCount=5\nImagePath=" + (Folder() / "gone.png").string() + "\n"
                 "[d]\nUrl=http://three.com/\nCount=3\n"
                 "[e]\nUrl=http://nine.com/\nCount=9\n"
                 "[s]\nType=1\nUrl=" + script + "\nTitle=login\nCount=1\nImagePath=script_logo.png\n");
  // PageEntryImage asks whether the file exists, so the thumbnail has to be written before the
  // buttons are filled.
  WriteFileBytes(thumbnail, *image::EncodePng(image::Bitmap(192, 120, image::PixelFormat::kRgb)));
  Open();
  pane_->GetBrowsingHistory()->WriteHistoryFile();  // sorts
  pane_->RefreshHistoryButtons();
  const struct {
    const char* address;
    const char* shown;
    std::string image;
    int type;
  } expected[] = {
      {"http://nine.com/", "http://nine.com/", "file='thumb_default.png' source='0,0,188,116' dest='3,3,191,119'", 0},
      {"http://five-a.com/", "five a", "file='" + thumbnail + "' source='2,2,190,118' dest='3,3,191,119'", 0},
      {"http://five-b.com/", "http://five-b.com/", "file='thumb_default.png' source='0,0,188,116' dest='3,3,191,119'", 0},
      {"http://three.com/", "http://three.com/", "file='thumb_default.png' source='0,0,188,116' dest='3,3,191,119'", 0},
      {"", "", "file='thumb_blank.png' source='0,0,188,116' dest='3,3,191,119'", 0},  // not enough room for one.com
  };
  // The last row is left out here; its image is what the empty script buttons are compared with
  // further down.
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(Button(i)->GetAddress(), expected[i].address) << i;
    EXPECT_EQ(Shown(i), expected[i].shown) << i;
    EXPECT_EQ(Thumbnail(i), expected[i].image) << i;
    EXPECT_EQ(Button(i)->GetEntryType(), HistoryButtonUI::kPageEntry) << i;
  }
  EXPECT_EQ(Button(4)->GetAddress(), script);
  EXPECT_EQ(Button(4)->GetEntryType(), HistoryButtonUI::kScriptEntry);
  EXPECT_EQ(Thumbnail(4), "file='script_logo.png' source='0,0,188,116' dest='3,3,191,119'");
  for (int i = 5; i < 8; ++i) {
    EXPECT_EQ(Button(i)->GetAddress(), "") << i;
    EXPECT_EQ(Thumbnail(i), expected[4].image) << i;
  }

  // Removing works only for what a button shows; the buttons follow.
  pane_->RemoveHistoryEntry("http://one.com/");
  // The page with count 1 is on no button, so the list keeps its five entries.
  EXPECT_EQ(pane_->GetPageList().size(), 5u);
  pane_->RemoveHistoryEntry("http://five-a.com/");
  EXPECT_EQ(pane_->GetPageList().size(), 4u);
  EXPECT_FALSE(std::filesystem::exists(thumbnail));
  // The entries after the removed one move up by one, which brings the page with count 1 to the
  // fourth button.
  EXPECT_EQ(Button(1)->GetAddress(), "http://five-b.com/");
  EXPECT_EQ(Button(3)->GetAddress(), "http://one.com/");
  pane_->RemoveHistoryEntry(script);
  EXPECT_TRUE(pane_->GetScriptList().empty());
  EXPECT_EQ(Button(4)->GetAddress(), "");
  // An emptied script button goes back to the page type, which RefreshHistoryButtons gives to
  // blank buttons.
  EXPECT_EQ(Button(4)->GetEntryType(), HistoryButtonUI::kPageEntry);
}

TEST_F(ViewWndTest, FirstStartShowsTheDefaultsWithTheirBuiltInImagesAndAVisitRefreshesTheButtons) {
  Open();
  EXPECT_EQ(Shown(0), "泓澈");
  EXPECT_EQ(Thumbnail(0), "file='kestrin.png' source='0,0,188,116' dest='3,3,191,119'");
  EXPECT_EQ(Shown(1), "衡岚");
  EXPECT_EQ(Thumbnail(1), "file='tavimo.png' source='0,0,188,116' dest='3,3,191,119'");
  EXPECT_EQ(Button(2)->GetAddress(), "");
  // The pane read the handle in Open, so it is bound again to pass the new one to the history.
  main_window_.handle = 77;
  pane_->InitViewWnd(&window_->manager);
  pane_->VisitPage("http://Local.Test:8080/Page", "本地", "");
  pane_->RefreshHistoryButtons();
  // The host is lower-cased while the path keeps its capital.
  EXPECT_EQ(Button(0)->GetAddress(), "http://local.test:8080/Page");
  EXPECT_EQ(Shown(0), "本地");
  ASSERT_EQ(jobs_.size(), 1u);
  EXPECT_EQ(jobs_[0].window, 77u);
}

TEST_F(ViewWndTest, TheFourthColumnGoesAt873PixelsAndComesBackAt882) {
  Open();
  DuiLib::CControlUI* zone = window_->Find("ButtonZone");
  DuiLib::CControlUI* parent = zone->GetParent();
  // The pane's width follows the window's by a fixed difference.
  const int client = 1280;
  // The pane's width cannot be set directly, so the window is sized to the wished width plus this
  // difference; the check inside the lambda shows that the difference really stays fixed.
  const int offset = client - (parent->GetPos().right - parent->GetPos().left);
  auto resize_pane_to = [&](int width) {
    window_->manager.SetClientSize(width + offset, 800);
    window_->manager.UpdateLayout();
    EXPECT_EQ(parent->GetPos().right - parent->GetPos().left, width);
  };
  // The steps depend on their order: 880 on the way down still shows the column, 881 on the way up
  // still hides it. The rows on both sides of each limit, 874 and 873, 881 and 882, pin down the
  // comparisons.
  const struct {
    int width;
    bool fourth_shown;
    int zone_width;
  } steps[] = {{900, true, 862}, {880, true, 862}, {874, true, 862}, {873, false, 652}, {870, false, 652},
               {881, false, 652}, {882, true, 862}, {900, true, 862}};
  for (const auto& step : steps) {
    resize_pane_to(step.width);
    EXPECT_EQ(Button(3)->IsVisible(), step.fourth_shown) << step.width;
    EXPECT_EQ(Button(7)->IsVisible(), step.fourth_shown) << step.width;
    EXPECT_EQ(zone->GetFixedWidth(), step.zone_width) << step.width;
  }
}

TEST_F(ViewWndTest, TheMainWindowsHistoryPartListsPagesWithTheirIconsThenScripts) {
  window_ = std::make_unique<app_testing::ControlWindow>("Skin.xml", 1280, 800);
  // Local to the test, so it is destroyed before the window_ member whose controls it uses.
  HistoryPart part(&window_->manager, [this](SiteIconJob job) { jobs_.push_back(std::move(job)); });
  part.BuildButtons();
  const std::string script = (home_.root() / "a.ksx").string();
  part.GetViewWnd().AddScriptHistoryEntry(script, "a", "script_logo.png");
  part.RecordVisit("http://Site.com/Page", "site", part.ImageFolder() + "/none.png");
  part.RefreshButtons();
  EXPECT_EQ(static_cast<HistoryButtonUI*>(window_->Find("HistoryBtn_0"))->GetAddress(), "http://site.com/Page");
  const std::vector<HistoryListEntry> entries = part.Entries();
  ASSERT_EQ(entries.size(), 4u);  // the page, the two default pages, the script
  EXPECT_FALSE(entries[0].is_script);
  EXPECT_EQ(entries[0].address, "http://site.com/Page");
  // The icon is named after the host. Its job is only stored by this test and never run.
  EXPECT_EQ(entries[0].icon_file, (Folder() / "site.com.png").string());
  EXPECT_EQ(entries[1].icon_file, "");
  EXPECT_TRUE(entries[3].is_script);
  EXPECT_EQ(entries[3].address, script);
  part.RemoveEntry("http://site.com/Page");
  EXPECT_EQ(part.Entries().size(), 3u);
}

TEST_F(ViewWndTest, AVisitsThumbnailIsNamedByAFreshGuidWithItsThirdGroupInLowerCase) {
  // With no manager there are no buttons to bind; the test reads the lists alone.
  HistoryPart part(nullptr, [](SiteIconJob) {});
  const std::regex name(R"(\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9a-f]{4}-[0-9A-F]{4}-[0-9A-F]{12}\}\.png)");
  // Several visits, so that the third group holds a letter in one of them.
  for (int visit = 0; visit < 8; ++visit) {
    const std::string url = "http://site" + std::to_string(visit) + ".com/";
    part.RecordVisit(url, "site", part.NewThumbnailPath());
    const std::vector<HistoryItem>& pages = part.GetViewWnd().GetPageList();
    // Looked up by address, so the test does not depend on where the new visit is sorted in.
    auto entry = std::find_if(pages.begin(), pages.end(), [&](const HistoryItem& item) { return item.Url == url; });
    ASSERT_NE(entry, pages.end()) << url;
    const std::filesystem::path written = entry->ImagePath;
    EXPECT_EQ(written.parent_path(), Folder()) << url;
    EXPECT_TRUE(std::regex_match(written.filename().string(), name)) << written;
  }
}

}  // namespace
}  // namespace app
