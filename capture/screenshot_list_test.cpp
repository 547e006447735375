/*
 * Checks the milestone pictures from the hub's output calls down to the files on disk. Most tests
 * queue pictures in a fake snapshot source, report milestones with chosen times, and then read the
 * shown page's entries. Whether two milestones have the same time matters, since it decides if a
 * picture is shared or a new one is taken. The last test uses a ScreenshotList directly, without a
 * hub.
 */
#include "capture/screenshot_list.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <thread>

#include "capture/capture_test_support.h"
#include "capture/milestone_picture_folder.h"
#include "testing/test_home.h"

namespace capture {
namespace {

using testing_fakes::QueuedSnapShots;

class MilestonePictureTest : public ::testing::Test {
 protected:
  // The item is opened last, so that it starts with the strategy and the snapshot source already
  // in place.
  void SetUp() override {
    hub.SetStrategy(std::make_unique<PlayBrowserDeal>());
    hub.SetSnapShotSource(&snapshots);
    hub.NewDataItem();
  }
  // Reads the page shown now: after another NewDataItem, the earlier page has to be reached
  // through hub.items().
  std::vector<ScreenshotEntry> Entries() { return hub.GetShownPage()->screenshots.Entries(); }

  DataControlCenter hub;
  QueuedSnapShots snapshots;
};

// The prefix is 16 characters long and stoi stops at the dot, so "Kestrn_tmpImage_12.jpg" gives
// 12.
int PictureNumber(const std::string& path) {
  const std::string name = std::filesystem::path(path).filename().string();
  EXPECT_TRUE(name.starts_with("Kestrn_tmpImage_")) << name;
  return std::stoi(name.substr(16));
}

// All three milestones are reported at 120, so the single queued picture has to serve them all.
TEST_F(MilestonePictureTest, CoincidingMilestonesShareOnePicture) {
  snapshots.Queue(400, 300);
  hub.OutputStartRender(120);
  hub.OutputFirstScreen(120);
  DocumentCompleteInfo info{120, "http://a/"};
  hub.OutputDocumentComplete(&info);
  EXPECT_EQ(snapshots.calls, 1);

  auto entries = Entries();
  ASSERT_EQ(entries.size(), 3u);
  // List order is the order of the reports, not of the kind values, which run 1, 4, 2 here.
  const int kinds[] = {kStartRenderPoint, kFirstScreenPoint, kDocumentCompletePoint};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(entries[i].kind, kinds[i]);
    EXPECT_EQ(entries[i].image_path, entries[0].image_path);
  }
  EXPECT_EQ(std::filesystem::path(entries[0].image_path).parent_path(), MilestonePictureFolder());
  ASSERT_TRUE(entries[0].thumbnail);
  EXPECT_EQ(entries[0].thumbnail->width(), 320);
  EXPECT_EQ(entries[0].thumbnail->height(), 180);
  // Only the entry that took the picture carries a thumbnail; the two that reuse its path have
  // none, as with entries built from a file.
  EXPECT_FALSE(entries[1].thumbnail);
  EXPECT_FALSE(entries[2].thumbnail);
  EXPECT_TRUE(entries[0].small_image_path.empty());
  EXPECT_TRUE(entries[1].small_image_path.empty());
  // Document complete gets its small picture even though it reuses the path, because that picture
  // is made from the saved file.
  auto small = image::LoadImageFile(entries[2].small_image_path);
  ASSERT_TRUE(small);
  EXPECT_EQ(small->width(), 184);
  EXPECT_EQ(small->height(), 114);
}

TEST_F(MilestonePictureTest, PicturesAreNumberedAcrossPagesAndKeepTheirFullSize) {
  snapshots.Queue(300, 2000);
  snapshots.Queue(300, 200);
  hub.OutputStartRender(10);
  hub.NewDataItem();
  hub.OutputStartRender(20);
  // The second NewDataItem changed the shown page, so the first page's entries are fetched through
  // its item.
  auto first = hub.items()[0]->pages[0]->screenshots.Entries();
  auto second = Entries();
  ASSERT_EQ(first.size(), 1u);
  ASSERT_EQ(second.size(), 1u);
  // Only the difference is compared: the counter belongs to the process, so its value depends on
  // which tests ran before.
  EXPECT_EQ(PictureNumber(second[0].image_path), PictureNumber(first[0].image_path) + 1);
  auto full = image::LoadImageFile(first[0].image_path);
  ASSERT_TRUE(full);
  // The cut to 768 rows applies to derived pictures; the saved JPEG keeps all 2000.
  EXPECT_EQ(full->height(), 2000);
}

TEST_F(MilestonePictureTest, ThumbnailsComeFromTheTop768Rows) {
  auto tall = std::make_unique<image::Bitmap>(100, 2000, image::PixelFormat::kRgb);
  // With three bytes per pixel, offset 0 is red and offset 2 is blue, so the colour changes
  // exactly at row 768.
  for (int y = 0; y < 2000; ++y)
    for (int x = 0; x < 100; ++x) tall->row(y)[3 * x + (y < 768 ? 0 : 2)] = 255;  // red top, blue below
  snapshots.pictures.push_back(std::move(tall));
  hub.OutputStartRender(10);
  auto entries = Entries();
  ASSERT_TRUE(entries[0].thumbnail);
  const image::Bitmap& thumbnail = *entries[0].thumbnail;
  // The last pixel of the last row tells the cases apart: scaled from all 2000 rows it would come
  // from the blue part. The thumbnail never passes through JPEG, so exact values can be expected.
  EXPECT_EQ(thumbnail.row(179)[3 * 319 + 0], 255);
  EXPECT_EQ(thumbnail.row(179)[3 * 319 + 2], 0);

  image::Bitmap loaded;
  // A width of 0 skips the scaling and leaves just the cut to the top rows.
  ASSERT_TRUE(LoadScreenshotImage(loaded, hub.GetShownPage()->screenshots, kStartRenderPoint, 0, 0));
  EXPECT_EQ(loaded.height(), 768);
  ASSERT_TRUE(LoadScreenshotImage(loaded, hub.GetShownPage()->screenshots, kStartRenderPoint, 192, 120));
  EXPECT_EQ(loaded.width(), 192);
  EXPECT_EQ(loaded.height(), 120);
}

// A whole-page picture of a tall page takes seconds: it is taken while the
// hub's lock is free, so that elements filed meanwhile do not wait for it.
class LockProbingSnapShots : public QueuedSnapShots {
 public:
  explicit LockProbingSnapShots(DataControlCenter& hub) : hub_(hub) {}
  std::unique_ptr<image::Bitmap> GetSnapShot() override {
    bool free = false;
    // The probe runs on a thread of its own, because try_lock on a thread that already holds the
    // mutex proves nothing: a re-entrant one would grant it, and for a plain one it is undefined.
    // The join makes the result ready before it is read.
    std::thread([&] {
      free = hub_.lock().try_lock();
      if (free) hub_.lock().unlock();
    }).join();
    lock_free_while_drawing.push_back(free);
    return QueuedSnapShots::GetSnapShot();
  }
  std::vector<bool> lock_free_while_drawing;

 private:
  DataControlCenter& hub_;
};

TEST_F(MilestonePictureTest, PicturesAreTakenOutsideTheHubsLock) {
  LockProbingSnapShots probing(hub);
  hub.SetSnapShotSource(&probing);
  // The milestones below have three different times, so each needs a picture of its own.
  for (int i = 0; i < 3; ++i) probing.Queue(40, 30);
  hub.OutputStartRender(10);
  hub.OutputFirstScreen(20);
  DocumentCompleteInfo info{30, "u"};
  hub.OutputDocumentComplete(&info);
  // Comparing the whole vector also checks that exactly three pictures were taken.
  EXPECT_EQ(probing.lock_free_while_drawing, (std::vector<bool>{true, true, true}));
  auto entries = Entries();
  ASSERT_EQ(entries.size(), 3u);
  for (const ScreenshotEntry& entry : entries) EXPECT_TRUE(image::LoadImageFile(entry.image_path)) << entry.kind;
  EXPECT_NE(entries[0].image_path, entries[2].image_path);
}

// Nothing is queued, so no snapshot yields a picture. Start render still leaves an entry with an
// empty path, while the two later milestones, at times of their own, leave none.
TEST_F(MilestonePictureTest, BlankTabLeavesOnlyAStartRenderPlaceholder) {
  hub.OutputStartRender(10);
  hub.OutputFirstScreen(20);
  DocumentCompleteInfo info{30, "u"};
  hub.OutputDocumentComplete(&info);
  auto entries = Entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].kind, kStartRenderPoint);
  EXPECT_TRUE(entries[0].image_path.empty());
}

TEST_F(MilestonePictureTest, FailedLookupNeverBorrowsAnotherEntrysPicture) {
  snapshots.Queue(50, 50);
  hub.OutputStartRender(10);  // a picture
  hub.OutputFirstScreen(20);  // no picture: nothing recorded
  DocumentCompleteInfo info{20, "u"};
  hub.OutputDocumentComplete(&info);  // same time as first screen, which has no entry
  auto entries = Entries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_FALSE(entries[0].image_path.empty());
  // The entry is recorded because the times match, but its path stays empty: falling back to the
  // first entry in the list would have shown the start render picture here.
  EXPECT_EQ(entries[1].kind, kDocumentCompletePoint);
  EXPECT_TRUE(entries[1].image_path.empty());
  EXPECT_TRUE(entries[1].small_image_path.empty());
}

TEST_F(MilestonePictureTest, TemporaryPicturesAreCreatedExclusively) {
  // Names planted in the private folder, as links to a file outside it,
  // are passed over instead of written through.
  const auto victim = MilestonePictureFolder().parent_path() / "victim";
  testing_support::WriteFileBytes(victim, "keep");
  // Twenty names are blocked, not just the first, because the process-wide counter may already be
  // above 0 when this test runs.
  for (int n = 1; n <= 20; ++n)
    std::filesystem::create_symlink(victim,
                                    MilestonePictureFolder() / ("Kestrn_tmpImage_" + std::to_string(n) + ".jpg"));
  snapshots.Queue(40, 30);
  hub.OutputStartRender(10);
  EXPECT_EQ(testing_support::ReadFileBytes(victim), "keep");
  const std::string path = Entries()[0].image_path;
  // The path must name a newly made plain file; a link here would mean that a planted name had
  // been used.
  EXPECT_FALSE(std::filesystem::is_symlink(path));
  EXPECT_TRUE(image::LoadImageFile(path));
  struct stat info {};
  ASSERT_EQ(stat(MilestonePictureFolder().c_str(), &info), 0);
  // The mask drops the file type bits and leaves the permissions, which must admit the owner only.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST(ScreenshotList, NamesLookupsAndLoading) {
  const std::pair<int, const char*> names[] = {
      {1, "START_RENDER"}, {2, "DOCUMENT_COMPLETE"}, {4, "FIRST_SCREEN"}, {3, "UN_KNOWN"}, {5, "UN_KNOWN"}};
  for (auto [kind, name] : names) EXPECT_STREQ(TimingPointName(kind), name);

  testing_support::TestHome home;
  image::Bitmap picture(10, 10, image::PixelFormat::kRgb);
  ASSERT_TRUE(image::SaveJpegFile(home.root() / "good.jpg", picture, 90));
  testing_support::WriteFileBytes(home.root() / "bad.jpg", "not a picture");
  ScreenshotList list;
  // The unreadable file goes in first, so that the load below has to pass over it to reach the
  // good one. Adding does not fail for a bad or missing file.
  AddScreenshotFromFile(list, kFirstScreenPoint, (home.root() / "bad.jpg").string());
  AddScreenshotFromFile(list, kFirstScreenPoint, (home.root() / "good.jpg").string());
  AddScreenshotFromFile(list, kDocumentCompletePoint, (home.root() / "missing.jpg").string());
  image::Bitmap loaded;
  EXPECT_TRUE(LoadScreenshotImage(loaded, list, kFirstScreenPoint, 0, 0));  // skips the bad one
  EXPECT_EQ(loaded.width(), 10);
  // The bitmap still holds the 10 x 10 picture from the load above, so the next check shows that a
  // failed load empties it.
  EXPECT_FALSE(LoadScreenshotThumbnail(list, loaded, kDocumentCompletePoint));
  EXPECT_TRUE(loaded.empty());

  ScreenshotEntry entry;
  entry.image_path = "untouched";
  EXPECT_FALSE(list.GetScreenshotEntry(kStartRenderPoint, &entry));
  EXPECT_EQ(entry.image_path, "untouched");
  // Unlike LoadScreenshotImage, this lookup goes by kind alone and does not care whether the file
  // loads.
  EXPECT_TRUE(list.GetScreenshotEntry(kFirstScreenPoint, &entry));
  EXPECT_EQ(entry.image_path, (home.root() / "bad.jpg").string());  // the first of its kind
  EXPECT_TRUE(list.GetScreenshotEntry(kDocumentCompletePoint, &entry));
  EXPECT_TRUE(entry.small_image_path.empty());

  const std::string guid = MakeGuidText();
  // 32 hex digits, 4 dashes and 2 braces.
  EXPECT_EQ(guid.size(), 38u);
  EXPECT_NE(guid, MakeGuidText());
}

}  // namespace
}  // namespace capture
