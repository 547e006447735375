/*
 * Checks SettingsStore against the bytes of its ini file. The fixture's tests build a store in a
 * TestHome and look at its fields, the file or both, in several cases with a second store that
 * reads what the first one wrote. DefaultFile gives the full text expected after a first start, so
 * a new key, a new default or a change of order in LoadSettings has to be repeated there. The last
 * two tests call the static helpers without building a store.
 */
#include "capture/settings_store.h"

#include <gtest/gtest.h>

#include <ctime>
#include <regex>

#include "testing/test_home.h"

namespace capture {
namespace {

using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

// Spelled out here instead of being taken from the store's tables, so a slip in a table shows up
// as a difference.
std::string DefaultFile(const std::string& data_path) {
  return "[general]\n"
         "defdatapath=" + data_path + "\n"
         "language=0\ntimeout=60\npopupwindow=1\nerrorwindow=1\njsenabled=1\nactivex=1\ndisablecache=1\n"
         "firstheight=600\nstartcloud=0\n"
         "[pagestructweight]\n"
         "keepalive=9\ngziptext=20\ncompressimage=20\ncachestatic=20\ncombinejscss=5\nminifyjs=8\ncookies=5\n"
         "noetags=5\nusecdn=8\n"
         "[pageperformance]\n"
         "downloadspeed=>120>80>50>30>0>5\nbasedocdownloadspeed=>180>120>80>50>0>5\npaintspeed=>110>70>50>30>0>5\n"
         "firstscreentime=<1<3<4<5<8<8\naveragednstime=<80<120<200<350<1000<5\n"
         "averageconnecttime=<50<80<150<300<1000<6\naveragerespondtime=<150<300<500<700<1000<7\n"
         "rightelementspercent=>100>98>95>90>0>9\npagestruct=>85>75>60>40>0>50\n"
         "[detailcolumn]\n"
         "no=1\nstart=1\ntimechart=1\ntime=1\nsent=1\nreceived=1\nresult=1\ntype=1\nip=1\nlocation=1\nurl=1\n"
         "dns=1\ntcp=1\nayncload=1\nrequesttype=1\n";
}

// home comes first because the initialisers of file and data_path call it. data_path ends with a
// slash, as the store's default does, since the tests compare the two as strings.
class SettingsStoreTest : public ::testing::Test {
 protected:
  testing_support::TestHome home;
  std::filesystem::path file = home.config() / "Kestrin/Ferrolux3.0/config.ini";
  std::string data_path = (home.documents() / "Kestrin/Ferrolux3.0/Data/").string();
};

TEST_F(SettingsStoreTest, FirstStartWritesEveryKeyInOrderWithDefaults) {
  SettingsStore store;
  EXPECT_EQ(store.settings_file_path, file);
  EXPECT_TRUE(std::filesystem::is_directory(data_path));
  EXPECT_EQ(ReadFileBytes(file), DefaultFile(data_path));
  EXPECT_EQ(store.defdatapath, data_path);
  EXPECT_EQ(store.timeout, 60);
  EXPECT_EQ(store.firstheight, 600);
  EXPECT_EQ(store.RuleWeightValue(RuleWeight::kUseCdn), 8);
  EXPECT_EQ(store.ThresholdValue(Threshold::kAverageDnsTime).values, (std::array<uint32_t, 6>{80, 120, 200, 350, 1000, 5}));
  EXPECT_EQ(store.DetailColumnValue(DetailColumn::kAyncLoad), 1);
  // The default weights of the nine rows, 5+5+5+8+5+6+7+9+50, make 100.
  uint32_t weights = 0;
  for (const auto& row : store.thresholds) weights += row.values[5];
  EXPECT_EQ(weights, 100u);
}

// Every key is written back with the value just read, which must leave the bytes alone.
TEST_F(SettingsStoreTest, SecondStartLeavesACompleteFileAsItIs) {
  { SettingsStore first; }
  std::string before = ReadFileBytes(file);
  SettingsStore second;
  EXPECT_EQ(ReadFileBytes(file), before);
}

TEST_F(SettingsStoreTest, OddValuesAreReadAndCompleted) {
  // The CRLF ends tell old lines from rewritten ones: a line whose value changes comes out with a
  // bare "\n", while one written back with the same value keeps its "\r\n".
  WriteFileBytes(file,
                 "[general]\r\n"
                 "language=1\r\n"
                 "popupwindow=7\r\n"
                 "timeout=abc\r\n"
                 "firstheight=99999999999\r\n"
                 "[pageperformance]\r\n"
                 "downloadspeed=>120>80\r\n"
                 "paintspeed=<1<2<3<4<5<6\r\n"
                 "pagestruct=>99999999999>-1>3>4>5>6\r\n"
                 "[detailcolumn]\r\n"
                 "ip=7\r\n");
  SettingsStore store;
  EXPECT_EQ(store.language, 0);
  EXPECT_EQ(store.popupwindow, 7);
  EXPECT_EQ(store.timeout, 0);
  EXPECT_EQ(store.firstheight, INT32_MAX);
  EXPECT_EQ(store.ThresholdValue(Threshold::kDownloadSpeed).values, (std::array<uint32_t, 6>{120, 80, 0, 0, 0, 0}));
  // paintspeed is parsed with '>', the sign of its default text, so a row of '<' bounds matches
  // nothing.
  EXPECT_EQ(store.ThresholdValue(Threshold::kPaintSpeed).values, (std::array<uint32_t, 6>{}));
  // The first number is held at the uint32 limit; "-1" gives 0, and the numbers after it are still
  // read.
  EXPECT_EQ(store.ThresholdValue(Threshold::kPageStruct).values,
            (std::array<uint32_t, 6>{UINT32_MAX, 0, 3, 4, 5, 6}));
  EXPECT_EQ(store.DetailColumnValue(DetailColumn::kIp), 1);
  EXPECT_EQ(store.RuleWeightValue(RuleWeight::kKeepAlive), 9);

  std::string text = ReadFileBytes(file);
  EXPECT_NE(text.find("language=0\n"), std::string::npos);
  EXPECT_NE(text.find("popupwindow=1\n"), std::string::npos);
  EXPECT_NE(text.find("timeout=0\n"), std::string::npos);
  EXPECT_NE(text.find("downloadspeed=>120>80\r\n"), std::string::npos);  // unmatched rows stay as read
  EXPECT_NE(text.find("paintspeed=<1<2<3<4<5<6\r\n"), std::string::npos);
  EXPECT_NE(text.find("ip=1\n"), std::string::npos);
  EXPECT_NE(text.find("[pagestructweight]\nkeepalive=9\n"), std::string::npos);  // missing section appended
  EXPECT_GT(text.find("[pagestructweight]"), text.find("[detailcolumn]"));
  // Once completed, the file is stable: the next start writes back what it already holds.
  SettingsStore again;
  EXPECT_EQ(ReadFileBytes(file), text);
}

TEST_F(SettingsStoreTest, ASetterChangesOnlyItsOwnKey) {
  SettingsStore store;
  std::string before = ReadFileBytes(file);
  // Swaps the first occurrence of from in the last known text and demands that the whole file
  // match, so a change to any other key fails too. before then moves on, which makes the steps
  // build on one another. from must occur in the text.
  auto expect_changed = [&](const std::string& from, const std::string& to) {
    std::string expected = before;
    expected.replace(expected.find(from), from.size(), to);
    EXPECT_EQ(ReadFileBytes(file), expected) << to;
    before = expected;
  };
  store.SetLoadTimeout(30);
  expect_changed("timeout=60\n", "timeout=30\n");
  store.SetPopupWindow(5);
  EXPECT_EQ(store.popupwindow, 5);
  // Both texts are equal: 5 stays in memory, but the file holds the flag as 1 and so does not
  // change.
  expect_changed("popupwindow=1\n", "popupwindow=1\n");
  store.SetJsEnabled(0);
  expect_changed("jsenabled=1\n", "jsenabled=0\n");
  store.SetRuleWeight(RuleWeight::kCookies, 11);
  expect_changed("cookies=5\n", "cookies=11\n");
  ASSERT_TRUE(store.SetThresholdRow(Threshold::kFirstScreenTime, "<2<3<4<5<9<8"));
  EXPECT_EQ(store.ThresholdValue(Threshold::kFirstScreenTime).values, (std::array<uint32_t, 6>{2, 3, 4, 5, 9, 8}));
  expect_changed("firstscreentime=<1<3<4<5<8<8\n", "firstscreentime=<2<3<4<5<9<8\n");
  ASSERT_TRUE(store.SetDataPath("/data/results/"));
  expect_changed("defdatapath=" + data_path + "\n", "defdatapath=/data/results/\n");

  SettingsStore reread;
  EXPECT_EQ(reread.timeout, 30);
  EXPECT_EQ(reread.defdatapath, "/data/results/");
}

TEST_F(SettingsStoreTest, DataPathTooLongOrMultiLineIsRefusedWhole) {
  SettingsStore store;
  std::string before = ReadFileBytes(file);
  // One slash and 259 letters make 260 bytes, one over the limit.
  EXPECT_FALSE(store.SetDataPath("/" + std::string(SettingsStore::kMaxDataPathLength, 'x')));
  // Written out, this would open a second [general] section with its own timeout.
  EXPECT_FALSE(store.SetDataPath("/a\n[general]\ntimeout=1"));
  EXPECT_EQ(store.defdatapath, data_path);
  EXPECT_EQ(ReadFileBytes(file), before);

  std::string longest = "/" + std::string(SettingsStore::kMaxDataPathLength - 1, 'y');
  ASSERT_TRUE(store.SetDataPath(longest));
  // A fresh store reads all 259 bytes, so the read buffer and the limit agree.
  EXPECT_EQ(SettingsStore().defdatapath, longest);
}

TEST_F(SettingsStoreTest, UnwritableFolderKeepsDefaultsInMemory) {
  // With a plain file in the place of the folder, no level below it can be made, so reads fall
  // back to the defaults and writes fail unseen.
  WriteFileBytes(home.config() / "Kestrin", "a file where the folder should be");
  SettingsStore store;
  EXPECT_EQ(store.timeout, 60);
  EXPECT_EQ(store.defdatapath, data_path);
  store.SetLoadTimeout(20);
  EXPECT_EQ(store.timeout, 20);
}

TEST(SettingsStoreHelpers, MakeTimeStampedNamePutsTheTimeFirst) {
  std::string name = SettingsStore::MakeTimeStampedName("page", "%Y%m%d%H%M%S");
  ASSERT_TRUE(std::regex_match(name, std::regex("[0-9]{14}_page"))) << name;
  std::time_t now = std::time(nullptr);
  std::tm local {};
  localtime_r(&now, &local);
  // Only the year is compared, as the seconds may move on between the two clock reads.
  EXPECT_EQ(std::stoi(name.substr(0, 4)), local.tm_year + 1900);
  EXPECT_EQ(SettingsStore::FormatLocalTime("%Y%m").size(), 6u);
  EXPECT_EQ(SettingsStore::FormatLocalTime(std::string(200, 'x').c_str()), "");
}

TEST(SettingsStoreHelpers, CreateFolderPathMakesEachMissingLevel) {
  testing_support::TestHome home;
  auto deep = home.root() / "one" / "two";
  // The trailing slash adds an empty last path element, which must not count as a level.
  SettingsStore::CreateFolderPath(deep.string() + "/");
  EXPECT_TRUE(std::filesystem::is_directory(deep));
  SettingsStore::CreateFolderPath(deep);  // existing: nothing to do, nothing breaks
  EXPECT_TRUE(std::filesystem::is_directory(deep));
  // An empty path returns at once; this step passes if nothing throws.
  SettingsStore::CreateFolderPath("");
}

}  // namespace
}  // namespace capture
