#include "app/browsing_history.h"

#include <gtest/gtest.h>

#include <fstream>
#include <cctype>

#include "platform/ini_file.h"
#include "testing/test_home.h"

namespace app {
namespace {

using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

class BrowsingHistoryTest : public ::testing::Test {
 protected:
  std::filesystem::path Folder() const { return home_.documents() / "Kestrin" / "Ferrolux3.0"; }
  std::filesystem::path File() const { return Folder() / "history.ini"; }
  std::unique_ptr<BrowsingHistory> Open() {
    return std::make_unique<BrowsingHistory>([this](SiteIconJob job) { jobs_.push_back(std::move(job)); });
  }
  std::string Thumbnail(const std::string& name) {
    const std::filesystem::path path = Folder() / name;
    WriteFileBytes(path, "png");
    return path.string();
  }
  static std::vector<std::string> Urls(const std::vector<HistoryItem>& list) {
    std::vector<std::string> urls;
    for (const HistoryItem& item : list) urls.push_back(item.Url);
    return urls;
  }

  testing_support::TestHome home_;
  std::vector<SiteIconJob> jobs_;
};

TEST_F(BrowsingHistoryTest, FirstStartHasTheTwoDefaultPagesAndASecondStartAfterTheirRemovalHasNone) {
  {
    auto history = Open();
    EXPECT_TRUE(history->IsNewFile());
    ASSERT_EQ(history->GetPageList().size(), 2u);
    EXPECT_EQ(history->GetPageList()[0].Title, "泓澈");
    EXPECT_EQ(history->GetPageList()[0].ImagePath, "kestrin.png");
    EXPECT_EQ(history->GetPageList()[1].Title, "衡岚");
    EXPECT_EQ(history->GetPageList()[1].ImagePath, "tavimo.png");
    EXPECT_EQ(history->GetPageList()[1].Count, 0);
    EXPECT_TRUE(history->GetPageList()[1].FavIcon.empty());
    EXPECT_TRUE(std::filesystem::is_directory(Folder()));
    for (const HistoryItem& item : std::vector<HistoryItem>(history->GetPageList()))
      EXPECT_TRUE(history->RemoveEntry(BrowsingHistory::kPageEntry, item.Url));
  }
  auto again = Open();
  EXPECT_FALSE(again->IsNewFile());
  EXPECT_TRUE(again->GetPageList().empty());
  EXPECT_TRUE(jobs_.empty());  // the default entries fetch no icon
}

TEST_F(BrowsingHistoryTest, AHandEditedFileIsReadWhateverItsSectionNamesAndRewrittenSortedAndRenumbered) {
  const std::filesystem::path script = home_.root() / "login.ksx";
  WriteFileBytes(script, "<transaction/>");
  WriteFileBytes(File(),
                 "[first]\r\nType=0\r\nUrl=http://one.com/\r\nTitle=one\r\nCount=1\r\n"
                 "[x]\r\nType=0\r\nUrl=http://five-a.com/\r\nCount=5\r\n"
                 "[y]\r\nType=0\r\nUrl=http://five-b.com/\r\nCount=5\r\n"
                 "[z]\r\nType=0\r\nUrl=http://three.com/\r\nCount=3 visits\r\n"
                 "[RESOURCE0]\r\nType=0\r\nUrl=http://nine.com/\r\nCount=9\r\n"
                 "[script]\r\nType=1\r\nUrl=" + script.string() + "\r\nTitle=login\r\nCount=2\r\nImagePath=script_logo.png\r\n"
                 "[gone]\r\nType=1\r\nUrl=" + (home_.root() / "deleted.ksx").string() + "\r\nCount=7\r\n"
                 "[empty]\r\nType=0\r\nCount=4\r\n");
  auto history = Open();
  EXPECT_FALSE(history->IsNewFile());
  // The file's order until the first rewrite.
  EXPECT_EQ(Urls(history->GetPageList()), (std::vector<std::string>{"http://one.com/", "http://five-a.com/",
                                                                     "http://five-b.com/", "http://three.com/",
                                                                     "http://nine.com/"}));
  EXPECT_EQ(history->GetPageList()[3].Count, 3);
  ASSERT_TRUE(history->WriteHistoryFile());
  EXPECT_EQ(Urls(history->GetPageList()), (std::vector<std::string>{"http://nine.com/", "http://five-a.com/",
                                                                     "http://five-b.com/", "http://three.com/",
                                                                     "http://one.com/"}));
  const std::vector<platform::IniSection> written = platform::ReadPrivateProfileSections(File());
  ASSERT_EQ(written.size(), 6u);
  EXPECT_EQ(written[0].name, "RESOURCE0");
  EXPECT_EQ(written[0].keys, (std::vector<std::pair<std::string, std::string>>{
                                 {"Type", "1"}, {"Url", script.string()}, {"Title", "login"}, {"Count", "2"},
                                 {"ImagePath", "script_logo.png"}, {"FavIcon", ""}}));
  for (size_t i = 1; i < written.size(); ++i) {
    EXPECT_EQ(written[i].name, "RESOURCE" + std::to_string(i));
    EXPECT_EQ(written[i].Value("Type"), "0");
    EXPECT_EQ(written[i].Value("Url"), history->GetPageList()[i - 1].Url);
  }
}

TEST_F(BrowsingHistoryTest, AVisitKeepsTheAddressAsTypedButForSchemeAndHostAndNeverStoresLineBreaks) {
  const struct {
    const char* typed;
    const char* kept;
  } cases[] = {
      {"HTTP://WWW.Example.COM/Path/Page.HTML?Q=A#Top", "http://www.example.com/Path/Page.HTML?Q=A#Top"},
      {"http://User:PassWord@Host.COM:8080/A", "http://User:PassWord@host.com:8080/A"},
      {"https://[FE80::1]:8443/X", "https://[fe80::1]:8443/X"},
      {"about:blank", "about:blank"},
  };
  auto history = Open();
  for (const auto& c : cases) {
    history->VisitPage(c.typed, std::string("Title\r\nwith\nbreaks"), "");
    auto& pages = history->GetPageList();
    auto found = std::find_if(pages.begin(), pages.end(), [&](const HistoryItem& item) { return item.Url == c.kept; });
    ASSERT_NE(found, pages.end()) << c.typed;
    EXPECT_EQ(found->Title, "Titlewithbreaks") << c.typed;
  }
  auto again = Open();
  EXPECT_EQ(again->GetPageList().size(), history->GetPageList().size());
}

TEST_F(BrowsingHistoryTest, AVisitOfAKnownPageCountsItAndItsNewThumbnailReplacesTheOldOne) {
  auto history = Open();
  const std::string first = Thumbnail("first.png");
  history->VisitPage("http://www.site.com/", "site", first);
  const std::string second = Thumbnail("second.png");
  history->VisitPage("http://site.com/", "site again", second);
  auto& pages = history->GetPageList();
  ASSERT_EQ(pages[0].Url, "http://www.site.com/");
  EXPECT_EQ(pages[0].Count, 2);
  EXPECT_EQ(pages[0].ImagePath, second);
  EXPECT_FALSE(std::filesystem::exists(first));
  EXPECT_TRUE(std::filesystem::exists(second));
  // A thumbnail that was never written leaves the old file in place.
  history->VisitPage("http://site.com/", "", (Folder() / "never.png").string());
  EXPECT_EQ(pages[0].Count, 3);
  EXPECT_TRUE(std::filesystem::exists(second));
  // Removing the entry takes its thumbnail with it.
  Thumbnail("never.png");
  EXPECT_TRUE(history->RemoveEntry(BrowsingHistory::kPageEntry, "http://www.site.com/"));
  EXPECT_FALSE(std::filesystem::exists(Folder() / "never.png"));
  EXPECT_FALSE(history->RemoveEntry(BrowsingHistory::kPageEntry, "http://www.site.com/"));
}

TEST_F(BrowsingHistoryTest, TheFileIsReplacedWholeSoThatAReaderSeesTheOldOrTheNewFile) {
  auto history = Open();
  history->VisitPage("http://a.com/", "a", "");
  const std::string before = ReadFileBytes(File());
  std::ifstream reader(File(), std::ios::binary);  // holds the old file open
  history->VisitPage("http://b.com/", "b", "");
  const std::string old_content(std::istreambuf_iterator<char>(reader), {});
  EXPECT_EQ(old_content, before);
  EXPECT_NE(ReadFileBytes(File()).find("http://b.com/"), std::string::npos);
  // No temporary file is left beside it.
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(Folder())) files += entry.is_regular_file();
  EXPECT_EQ(files, 1);
}

TEST_F(BrowsingHistoryTest, AHostileFileDeletesNothingOutsideTheFolderAndLoadsWhatIsSound) {
  const std::filesystem::path outside = home_.root() / "precious.txt";
  WriteFileBytes(outside, "keep me");
  std::filesystem::create_directories(Folder() / "sub");
  WriteFileBytes(Folder() / "sub" / "inner.png", "keep me too");
  std::filesystem::create_symlink(outside, Folder() / "link.png");
  const std::string huge(3 << 20, 'T');
  const std::pair<const char*, std::string> thumbnails[] = {
      {"http://absolute.com/", outside.string()},
      {"http://climbing.com/", (Folder() / ".." / ".." / ".." / "precious.txt").string()},
      {"http://symlink.com/", (Folder() / "link.png").string()},
      {"http://subfolder.com/", (Folder() / "sub" / "inner.png").string()},
      {"http://folder.com/", (Folder() / "sub").string()},
      {"http://itself.com/", File().string()},
  };
  std::string text = "garbage before any section\n[broken\n=no key\n";
  for (const auto& [url, path] : thumbnails)
    text += std::string("[p]\nType=0\nUrl=") + url + "\nTitle=t\nCount=1\nImagePath=" + path + "\n";
  text += "[huge]\nType=0\nUrl=http://huge.com/\nTitle=" + huge + "\nCount=99999999999999999999\n";
  text += "[odd]\nType=zero\nUrl=http://odd.com/\n";
  WriteFileBytes(File(), text);

  auto history = Open();
  std::vector<std::string> loaded = Urls(history->GetPageList());
  EXPECT_EQ(loaded.size(), std::size(thumbnails) + 2);
  const HistoryItem& big = history->GetPageList()[std::size(thumbnails)];
  EXPECT_EQ(big.Title.size(), BrowsingHistory::kMaxValueBytes);
  EXPECT_EQ(big.Count, INT_MAX);
  // Every entry visited with a new thumbnail, then removed: the old
  // thumbnails would be deleted if they were the history's own.
  for (const auto& [url, path] : thumbnails) {
    history->VisitPage(url, "t", Thumbnail("new.png"));
    EXPECT_TRUE(history->RemoveEntry(BrowsingHistory::kPageEntry, url)) << url;
  }
  EXPECT_EQ(ReadFileBytes(outside), "keep me");
  EXPECT_EQ(ReadFileBytes(Folder() / "sub" / "inner.png"), "keep me too");
  EXPECT_TRUE(std::filesystem::is_symlink(Folder() / "link.png"));
  EXPECT_TRUE(std::filesystem::exists(File()));
  EXPECT_EQ(Urls(Open()->GetPageList()), (std::vector<std::string>{"http://huge.com/", "http://odd.com/"}));
}

TEST_F(BrowsingHistoryTest, AHandEditedLoneCarriageReturnIsDroppedSoThatChangesAreStillWritten) {
  WriteFileBytes(File(),
                 "[a]\nType=0\nUrl=http://a.example/\rx\nTitle=t\ry\nCount=2\n"
                 "ImagePath=/no/thumb\r.png\nFavIcon=/no/icon\r.png\n");
  {
    auto history = Open();
    const HistoryItem& loaded = history->GetPageList().at(0);
    EXPECT_EQ(loaded.Url, "http://a.example/x");
    EXPECT_EQ(loaded.ImagePath, "/no/thumb.png");
    EXPECT_EQ(loaded.FavIcon, "/no/icon.png");
    history->VisitPage("http://b.example/", "b", "");
    EXPECT_NE(ReadFileBytes(File()).find("http://b.example/"), std::string::npos);
  }
  EXPECT_EQ(Urls(Open()->GetPageList()), (std::vector<std::string>{"http://a.example/x", "http://b.example/"}));
}

TEST_F(BrowsingHistoryTest, AFileLargerThanSettingsFilesIsReadWithLongValuesCut) {
  const std::string title(17 << 20, 'T');
  WriteFileBytes(File(), "[a]\nType=0\nUrl=http://a.example/\nTitle=" + title + "\nCount=3\n"
                         "[b]\nType=0\nUrl=http://b.example/\nCount=1\n");
  {
    auto history = Open();
    ASSERT_EQ(Urls(history->GetPageList()), (std::vector<std::string>{"http://a.example/", "http://b.example/"}));
    EXPECT_EQ(history->GetPageList()[0].Title.size(), BrowsingHistory::kMaxValueBytes);
    history->VisitPage("http://c.example/", "c", "");
  }
  auto again = Open();
  EXPECT_EQ(Urls(again->GetPageList()),
            (std::vector<std::string>{"http://a.example/", "http://b.example/", "http://c.example/"}));
  EXPECT_EQ(again->GetPageList()[0].Title, std::string(BrowsingHistory::kMaxValueBytes, 'T'));
}

TEST_F(BrowsingHistoryTest, AFileThatCannotBeReadIsNeverRewritten) {
  WriteFileBytes(File(), "[a]\nType=0\nUrl=http://a.example/\n");
  std::filesystem::resize_file(File(), BrowsingHistory::kMaxFileBytes + 1);
  {
    auto history = Open();
    EXPECT_FALSE(history->IsNewFile());
    EXPECT_TRUE(history->GetPageList().empty());
    history->VisitPage("http://b.example/", "b", "");
    EXPECT_EQ(Urls(history->GetPageList()), (std::vector<std::string>{"http://b.example/"}));
    EXPECT_FALSE(history->WriteHistoryFile());
  }
  EXPECT_EQ(std::filesystem::file_size(File()), BrowsingHistory::kMaxFileBytes + 1);
  std::string start(10, '\0');
  std::ifstream(File(), std::ios::binary).read(start.data(), 10);
  EXPECT_EQ(start, "[a]\nType=0");
}

TEST_F(BrowsingHistoryTest, TheFirstVisitOfAHostAsksForItsIconWithThePortKeptAndASafeFileName) {
  auto history = Open();
  history->SetNotifyWindow(42);
  history->VisitPage("http://User@Icons.Example.com:8080/a/B.html", "a", "");
  ASSERT_EQ(jobs_.size(), 1u);
  EXPECT_EQ(jobs_[0].icon_address, "http://icons.example.com:8080/favicon.ico");
  EXPECT_EQ(jobs_[0].png_path, Folder() / "icons.example.com.png");
  EXPECT_EQ(jobs_[0].window, 42u);
  auto favicon_of = [&](const std::string& url) {
    for (const HistoryItem& item : history->GetPageList())
      if (item.Url == url) return item.FavIcon;
    return std::string("no such entry");
  };
  EXPECT_EQ(favicon_of("http://User@icons.example.com:8080/a/B.html"), (Folder() / "icons.example.com.png").string());
  // Another page of the host while the icon is still missing asks again;
  // once the icon is there nobody asks.
  history->VisitPage("http://icons.example.com/other", "b", "");
  EXPECT_EQ(jobs_.size(), 2u);
  WriteFileBytes(Folder() / "icons.example.com.png", "png");
  history->VisitPage("http://icons.example.com/third", "c", "");
  EXPECT_EQ(jobs_.size(), 2u);
  EXPECT_EQ(favicon_of("http://icons.example.com/third"), (Folder() / "icons.example.com.png").string());

  const struct {
    const char* url;
    const char* key;
  } keys[] = {
      {"http://A-b_c.Example.COM/", "a-b_c.example.com"},
      {"http://127.0.0.1:9000/", "127.0.0.1"},
      {"http://[::1]:9000/", "::1"},
      {"http://bad%2fhost/", ""},
      {"http://..:80/", ""},
      {"http://sp ace.com/", ""},
      {"http://\xe4\xb8\xad.com/", ""},
      {"no scheme", ""},
  };
  for (const auto& k : keys) EXPECT_EQ(HistoryIconKey(k.url), k.key) << k.url;
  const size_t before = jobs_.size();
  history->VisitPage("http://bad%2fhost/x", "bad", "");
  EXPECT_EQ(jobs_.size(), before);
  EXPECT_EQ(favicon_of("http://bad%2fhost/x"), "");
}

TEST_F(BrowsingHistoryTest, ScriptsAreCountedByPathAndAPathWithALineBreakIsNotStored) {
  auto history = Open();
  history->AddScriptHistoryEntry("/scripts/a.ksx", "a", "script_logo.png");
  history->AddScriptHistoryEntry("/scripts/b.ksx", "b", "script_logo.png");
  history->AddScriptHistoryEntry("/scripts/b.ksx", "b", "script_logo.png");
  history->AddScriptHistoryEntry("/scripts/c\n.ksx", "c", "script_logo.png");
  EXPECT_EQ(Urls(history->GetScriptList()), (std::vector<std::string>{"/scripts/b.ksx", "/scripts/a.ksx"}));
  EXPECT_EQ(history->GetScriptList()[0].Count, 2);
  EXPECT_TRUE(jobs_.empty());
}

TEST(MakeGuidFileName, GivesANewGuidWithTheThirdGroupInLowerCase) {
  const std::string guid = BrowsingHistory::MakeGuidFileName();
  // "{XXXXXXXX-XXXX-4xxx-YXXX-XXXXXXXXXXXX}": upper-case hex but the third group.
  const std::string shape = "{UUUUUUUU-UUUU-4lll-VUUU-UUUUUUUUUUUU}";
  ASSERT_EQ(guid.size(), shape.size()) << guid;
  for (size_t i = 0; i < shape.size(); ++i) {
    const char c = guid[i];
    const bool upper = std::isdigit(static_cast<unsigned char>(c)) || (c >= 'A' && c <= 'F');
    const bool lower = std::isdigit(static_cast<unsigned char>(c)) || (c >= 'a' && c <= 'f');
    switch (shape[i]) {
      case 'U': EXPECT_TRUE(upper) << guid << " at " << i; break;
      case 'l': EXPECT_TRUE(lower) << guid << " at " << i; break;
      case 'V': EXPECT_NE(std::string("89AB").find(c), std::string::npos) << guid; break;
      default: EXPECT_EQ(c, shape[i]) << guid << " at " << i;
    }
  }
  EXPECT_NE(guid, BrowsingHistory::MakeGuidFileName());
}

}  // namespace
}  // namespace app
