/*
 * Checks the list reader against real files: each test writes a small list, walks it with Open,
 * Next and GetValue, and closes it. Removals are judged by the bytes left on disk after Close, so
 * white space counts as well as the blocks.
 */
#include "launcher/update_list_file.h"

#include <gtest/gtest.h>

#include <vector>

#include "testing/test_home.h"

namespace launcher {
namespace {

class UpdateListFileTest : public ::testing::Test {
 protected:
  std::filesystem::path Write(const std::string& text) {
    std::filesystem::path file = home_.root() / "UpdateXml.xml";
    testing_support::WriteFileBytes(file, text);
    return file;
  }

  // Ignores the result of GetValue: a block without a name adds an empty string, so it would still
  // show up in the comparison.
  std::vector<std::string> Names(const std::filesystem::path& file) {
    std::vector<std::string> names;
    UpdateListFile list;
    EXPECT_TRUE(list.Open(file));
    std::string name;
    while (list.Next()) {
      list.GetValue("<name>", &name);
      names.push_back(name);
    }
    list.Close();
    return names;
  }

  // Removes the named blocks, one opening each.
  void Remove(const std::filesystem::path& file, std::initializer_list<const char*> names) {
    // Each pass reads the file that the pass before wrote, so the order of the names is the order
    // of the removals.
    for (const char* removed : names) {
      UpdateListFile list;
      ASSERT_TRUE(list.Open(file));
      std::string name;
      while (list.Next()) {
        if (list.GetValue("<name>", &name) && name == removed) list.RemoveCurrentBlock();
      }
      EXPECT_TRUE(list.Close());
    }
  }

  testing_support::TestHome home_;
};

TEST_F(UpdateListFileTest, EveryBlockIsReadHoweverCloseItFollowsThePreviousOne) {
  std::filesystem::path spaced = Write(
      "<list>\r\n  <file><name>a</name></file>\r\n  <file><name>b</name></file>\r\n\t"
      "<file><name>c</name></file></list>");
  EXPECT_EQ(Names(spaced), (std::vector<std::string>{"a", "b", "c"}));

  // The first two blocks touch, with no white space between them; the search for the second must
  // start right at the end of the first.
  std::filesystem::path crowded = Write(
      "<file><name>a</name></file><file><name>b</name></file>\r\n <file><name>c</name></file>");
  EXPECT_EQ(Names(crowded), (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(UpdateListFileTest, AValueRunsToTheNextClosingTagAndATagMissingFromTheBlockHasNoValue) {
  std::filesystem::path file = Write(
      "<file><name>first</name><dir>\\</dir></file>\r\n"
      "<file><name>second</name><type>runonce</type></file>\r\n");
  UpdateListFile list;
  ASSERT_TRUE(list.Open(file));
  ASSERT_TRUE(list.Next());
  std::string value;
  EXPECT_TRUE(list.GetValue("<dir>", &value));
  EXPECT_EQ(value, "\\");
  // The tag does occur in the second block, so a lookup over the whole text would wrongly find
  // "runonce".
  EXPECT_FALSE(list.GetValue("<type>", &value));
  EXPECT_EQ(value, "");
  EXPECT_FALSE(list.GetValue("<fileMd5>", &value));
  EXPECT_EQ(value, "");
  list.Close();

  std::filesystem::path long_value = Write("<file><name>" + std::string(300, 'n') + "</name></file>");
  ASSERT_TRUE(list.Open(long_value));
  ASSERT_TRUE(list.Next());
  EXPECT_TRUE(list.GetValue("<name>", &value));
  EXPECT_EQ(value.size(), UpdateListFile::kValueCapacity - 1);
  list.Close();
}

TEST_F(UpdateListFileTest, RemovedBlocksAreGoneFromTheFileAfterClose) {
  std::filesystem::path file = Write(
      "<list>\r\n\t<file><name>a</name></file>\r\n\t<file><name>b</name></file>\r\n\t"
      "<file><name>c</name></file>\r\n</list>\r\n");
  // Removing b takes its trailing "\r\n\t" too, so c moves up into its place; removing a does the
  // same once more.
  Remove(file, {"b", "a"});
  EXPECT_EQ(testing_support::ReadFileBytes(file), "<list>\r\n\t<file><name>c</name></file>\r\n</list>\r\n");

  std::filesystem::path closing = Write("<files><file><name>a</name></file><file><name>b</name></file></files>");
  Remove(closing, {"b", "a"});
  EXPECT_EQ(testing_support::ReadFileBytes(closing), "<files></files>");

  UpdateListFile missing;
  EXPECT_FALSE(missing.Open(home_.root() / "none.xml"));
  EXPECT_FALSE(missing.Close());
}

}  // namespace
}  // namespace launcher
