/*
 * Checks the ini functions on real files: tests write exact bytes, call the public functions, and
 * compare the values returned or the bytes left on disk. The fixture is built anew for each test
 * and only names a path; the file is not there until a test makes it. Expected text spells out its
 * line endings, because keeping untouched bytes is part of what is checked. Refused writes are
 * checked by finding the old content still in place.
 */
#include "platform/ini_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <climits>

#include "testing/test_home.h"

namespace platform {
namespace {

using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

class IniFileTest : public ::testing::Test {
 protected:
  testing_support::TestHome home;
  // Must stay declared after home: members are initialised in order, and this one calls
  // home.root().
  IniPath file = home.root() / "settings.ini";
};

TEST_F(IniFileTest, ReadsStringsWithProfileRules) {
  WriteFileBytes(file,
                 "; comment=no\r\n"
                 "[General]\r\n"
                 "  Name =  padded value  \r\n"
                 "quoted=\"  kept inside  \"\r\n"
                 "single='x'\r\n"
                 "lonely=\"\r\n"
                 "empty=\r\n"
                 "[general]\r\n"
                 "name=second section ignored\r\n"
                 "[other]\n"
                 "name=other\n");
  // The rows cover both spellings of a name, the quote rules and the fallback. An empty value is
  // still a value for strings, so "empty" gives "" and not the fallback. The "; comment" row asks
  // for what would be a key if its line did not start with ";".
  struct Case {
    const char* section;
    const char* key;
    const char* expected;
  } cases[] = {
      {"general", "name", "padded value"},  {"GENERAL", "NAME", "padded value"},
      {"general", "quoted", "  kept inside  "}, {"general", "single", "x"},
      {"general", "lonely", "\""},            {"general", "empty", ""},
      {"general", "missing", "fallback"},   {"missing", "name", "fallback"},
      {"other", "name", "other"},           {"general", "; comment", "fallback"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GetPrivateProfileString(c.section, c.key, "fallback", 260, file), c.expected)
        << c.section << "/" << c.key;
}

TEST_F(IniFileTest, MissingFileGivesFallbacks) {
  EXPECT_EQ(GetPrivateProfileString("a", "b", "default", 260, file), "default");
  EXPECT_EQ(GetPrivateProfileInt("a", "b", 42, file), 42);
  EXPECT_TRUE(GetPrivateProfileSectionNames(file).empty());
}

TEST_F(IniFileTest, AnythingButAPlainFileInTheFilesPlaceGivesFallbacks) {
  std::filesystem::create_directory(file);
  EXPECT_EQ(GetPrivateProfileString("a", "b", "default", 260, file), "default");
  EXPECT_EQ(GetPrivateProfileInt("a", "b", 42, file), 42);
  // The folder has to go first, since mkfifo fails on a path that is taken.
  std::filesystem::remove(file);
  // A pipe nobody writes to would block a plain open for ever.
  ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
  EXPECT_EQ(GetPrivateProfileInt("a", "b", 42, file), 42);
  EXPECT_TRUE(GetPrivateProfileSectionNames(file).empty());
}

TEST_F(IniFileTest, CapacityCutsOnWholeCharacters) {
  WriteFileBytes(file, "[s]\nk=ab\xE4\xB8\xAD\xE6\x96\x87\n");  // "ab" + two CJK characters
  // Capacity 6 leaves 5 bytes: "ab" and one three-byte character. Capacity 5 leaves 4, which would
  // split that character, so it is dropped whole. Capacity 1 leaves no bytes at all.
  EXPECT_EQ(GetPrivateProfileString("s", "k", "", 6, file), "ab\xE4\xB8\xAD");
  EXPECT_EQ(GetPrivateProfileString("s", "k", "", 5, file), "ab");
  EXPECT_EQ(GetPrivateProfileString("s", "k", "", 1, file), "");
}

TEST_F(IniFileTest, ReadsNumbersAsAtoiWithSaturationAndAnEmptyValueAsMissing) {
  // The fallback is 7, which no line here holds. "word" is not empty, so it reads as 0 and not as
  // 7, while the value "" loses its quotes first and then counts as empty.
  WriteFileBytes(file,
                 "[n]\nplain=42\nsigned= -17\ntrailing=12abc\nword=abc\nempty=\nquoted=\"\"\n"
                 "huge=99999999999999999999\nhugeneg=-99999999999999999999\nplus=+5\n");
  struct Case {
    const char* key;
    int expected;
  } cases[] = {{"plain", 42},        {"signed", -17},      {"trailing", 12},
               {"word", 0},          {"empty", 7},         {"quoted", 7},        {"huge", INT_MAX},
               {"hugeneg", INT_MIN}, {"plus", 5},          {"missing", 7}};
  for (const Case& c : cases) EXPECT_EQ(GetPrivateProfileInt("n", c.key, 7, file), c.expected) << c.key;
}

// A reader gives each value as the calls do, from the file as it was when
// the reader read it.
TEST_F(IniFileTest, AReaderGivesTheValuesOfOneReadAsTheCallsDo) {
  WriteFileBytes(file, "[First]\nName = \"quoted\"\nCount=12abc\nEmpty=\n[first]\nName=second section\n");
  const IniFileReader reader(file);
  for (const char* key : {"name", "count", "empty", "missing"}) {
    // Capacity 5 leaves four bytes, so the cut is compared too: "quoted" comes back as "quot" and
    // "fallback" as "fall".
    EXPECT_EQ(reader.GetString("FIRST", key, "fallback", 5),
              GetPrivateProfileString("FIRST", key, "fallback", 5, file))
        << key;
    EXPECT_EQ(reader.GetInt("first", key, -1), GetPrivateProfileInt("first", key, -1, file)) << key;
  }
  // Rewriting the file under a live reader shows that it answers from its own read; only a new
  // reader sees the change.
  WriteFileBytes(file, "[First]\nName=changed\n");
  EXPECT_EQ(reader.GetString("First", "Name", "", 260), "quoted");
  EXPECT_EQ(reader.GetInt("First", "Count", 0), 12);
  EXPECT_EQ(IniFileReader(file).GetString("First", "Name", "", 260), "changed");
}

TEST_F(IniFileTest, WritesNewFileSectionsAndKeysInOrder) {
  ASSERT_TRUE(WritePrivateProfileString("one", "a", "1", file));
  ASSERT_TRUE(WritePrivateProfileString("two", "b", "2", file));
  // Section two already follows, so this key has to be inserted in the middle of the file, not
  // appended.
  ASSERT_TRUE(WritePrivateProfileString("one", "c", "3", file));
  EXPECT_EQ(ReadFileBytes(file), "[one]\na=1\nc=3\n[two]\nb=2\n");
  EXPECT_EQ(GetPrivateProfileSectionNames(file), (std::vector<std::string>{"one", "two"}));
}

TEST_F(IniFileTest, ChangingOneKeyKeepsEveryOtherByte) {
  // Mixes a comment, blanks round "=", an indented key and blank lines, and ends without a line
  // break, so a write that tidied any of these would show.
  const std::string before =
      "; keep me\r\n[One]\r\nA = 1\r\n\r\n  b=2\r\n\r\n[two]\r\nx=y";
  WriteFileBytes(file, before);
  ASSERT_TRUE(WritePrivateProfileString("one", "a", "changed", file));
  // The changed line loses its blanks and its CRLF, but keeps the file's "A" although the call
  // said "a".
  EXPECT_EQ(ReadFileBytes(file), "; keep me\r\n[One]\r\nA=changed\n\r\n  b=2\r\n\r\n[two]\r\nx=y");

  WriteFileBytes(file, before);
  ASSERT_TRUE(WritePrivateProfileString("ONE", "new", "n", file));
  // The new key lands after "b=2" and before the blank line that separates the sections.
  EXPECT_EQ(ReadFileBytes(file), "; keep me\r\n[One]\r\nA = 1\r\n\r\n  b=2\r\nnew=n\n\r\n[two]\r\nx=y");

  WriteFileBytes(file, before);
  ASSERT_TRUE(WritePrivateProfileString("two", "z", "w", file));
  // The old last line had no line break, so it gets one before the new line follows.
  EXPECT_EQ(ReadFileBytes(file), before + "\nz=w\n");

  WriteFileBytes(file, before);
  ASSERT_TRUE(WritePrivateProfileString("three", "k", "v", file));
  EXPECT_EQ(ReadFileBytes(file), before + "\n[three]\nk=v\n");
}

TEST_F(IniFileTest, UnchangedValueLeavesTheFileAlone) {
  WriteFileBytes(file, "[s]\nk=v\n");
  struct stat before {};
  ASSERT_EQ(stat(file.c_str(), &before), 0);
  ASSERT_TRUE(WritePrivateProfileString("s", "k", "v", file));
  struct stat after {};
  ASSERT_EQ(stat(file.c_str(), &after), 0);
  // An atomic replacement normally renames a new file into place, which would change the inode;
  // the same inode shows that nothing was written.
  EXPECT_EQ(before.st_ino, after.st_ino);
}

TEST_F(IniFileTest, RefusesTextThatWouldChangeTheFileStructure) {
  WriteFileBytes(file, "[s]\nk=v\n");
  // Written as it is, this value would read back as a second section with a key of its own.
  EXPECT_FALSE(WritePrivateProfileString("s", "k", "v\n[evil]\nx=1", file));
  EXPECT_FALSE(WritePrivateProfileString("s", "k=j", "v", file));
  EXPECT_FALSE(WritePrivateProfileString("s]x", "k", "v", file));
  EXPECT_FALSE(WritePrivateProfileString("", "k", "v", file));
  EXPECT_EQ(ReadFileBytes(file), "[s]\nk=v\n");
}

// A name with white space around it would be read back trimmed: it would never
// match itself, and every further write would add another copy of its section.
TEST_F(IniFileTest, RefusesNamesWithOuterWhiteSpace) {
  WriteFileBytes(file, "[s]\nk=v\n");
  for (const char* name : {" t", "t ", "\tt", " s "}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(WritePrivateProfileString(name, "k", "v", file));
    EXPECT_FALSE(WritePrivateProfileString("s", name, "v", file));
  }
  EXPECT_EQ(ReadFileBytes(file), "[s]\nk=v\n");
  // White space inside a name is fine, since trimming does not touch it.
  EXPECT_TRUE(WritePrivateProfileString("a b", "c d", "v", file));
  EXPECT_EQ(GetPrivateProfileString("A B", "C D", "", 64, file), "v");
}

TEST_F(IniFileTest, WriteIntoMissingFolderFails) {
  EXPECT_FALSE(WritePrivateProfileString("s", "k", "v", home.root() / "no/such/folder/x.ini"));
}

TEST_F(IniFileTest, WholeFileWriteReadsBackExactlyAndRefusesBrokenText) {
  // Most values here would come back changed if written bare: outer blanks would be trimmed and
  // outer quotes stripped. "Inner" has quotes that do not enclose the whole value, and "Empty"
  // must come back as a key with no text.
  const std::vector<IniSection> sections = {
      {"RESOURCE0", {{"Url", "http://a.com/"}, {"Title", "  blanks kept  "}, {"Empty", ""}}},
      {"RESOURCE1", {{"Title", "\"quoted\""}, {"Other", "'x'"}, {"Inner", "a \"b\" c"}}},
  };
  ASSERT_TRUE(WritePrivateProfileSections(sections, file));
  const std::vector<IniSection> read = ReadPrivateProfileSections(file);
  ASSERT_EQ(read.size(), 2u);
  for (size_t i = 0; i < read.size(); ++i) {
    EXPECT_EQ(read[i].name, sections[i].name);
    EXPECT_EQ(read[i].keys, sections[i].keys);
    // The single-value call parses the file by its own route, so it is held to the same values.
    for (const auto& [key, value] : sections[i].keys)
      EXPECT_EQ(GetPrivateProfileString(sections[i].name, key, "-", 100, file), value) << key;
  }
  EXPECT_EQ(read[0].Value("TITLE"), "  blanks kept  ");
  EXPECT_EQ(read[0].Value("missing"), "");

  const std::string before = ReadFileBytes(file);
  // One defect per call: a line break in a value, "]" in a section name, "=" in a key.
  EXPECT_FALSE(WritePrivateProfileSections({{"S", {{"Title", "two\nlines"}}}}, file));
  EXPECT_FALSE(WritePrivateProfileSections({{"S]", {{"k", "v"}}}}, file));
  EXPECT_FALSE(WritePrivateProfileSections({{"S", {{"k=", "v"}}}}, file));
  EXPECT_EQ(ReadFileBytes(file), before);
}

TEST_F(IniFileTest, WholeFileReadKeepsEachSectionsOwnKeysAndSkipsDamagedLines) {
  // The stray key precedes any header and is dropped. "[broken" has neither "]" nor "=", so it is
  // skipped and the first [A] goes on to the next real header.
  WriteFileBytes(file, "stray=before any section\r\n[A]\r\nk=1\r\ngarbage line\r\n[broken\n[A]\nk=2\nK=3\n");
  const std::vector<IniSection> read = ReadPrivateProfileSections(file);
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[0].Value("k"), "1");
  // The two [A] sections stay apart, and "k=2" comes before "K=3", so the first match is 2.
  EXPECT_EQ(read[1].Value("k"), "2");
  EXPECT_TRUE(ReadPrivateProfileSections(home.root() / "missing.ini").empty());
}

TEST_F(IniFileTest, AFileTooLargeToReadIsLeftAsItIs) {
  WriteFileBytes(file, "[s]\nk=v\n");
  // Growing the file pads it with zero bytes to one byte past the limit, leaving the text at the
  // front intact.
  std::filesystem::resize_file(file, kMostIniFileBytes + 1);
  RegularFileStatus status = RegularFileStatus::kRead;
  EXPECT_TRUE(ReadPrivateProfileSections(file, {}, &status).empty());
  EXPECT_EQ(status, RegularFileStatus::kTooLarge);
  // Writing and deleting must both refuse here: saving from a document that holds no lines would
  // wipe out the content.
  EXPECT_FALSE(WritePrivateProfileString("s", "k", "w", file));
  EXPECT_FALSE(DeletePrivateProfileKey("s", "k", file));
  EXPECT_FALSE(DeletePrivateProfileSection("s", file));
  EXPECT_EQ(std::filesystem::file_size(file), kMostIniFileBytes + 1);
  EXPECT_EQ(ReadFileBytes(file).substr(0, 8), "[s]\nk=v\n");

  // With a larger bound it is read, each value cut on a whole character.
  const std::vector<IniSection> read = ReadPrivateProfileSections(file, {kMostIniFileBytes + 1, 4}, &status);
  EXPECT_EQ(status, RegularFileStatus::kRead);
  // The padding is one long line of zero bytes with no "=", so it adds no key and no section.
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].Value("k"), "v");
  WriteFileBytes(file, "[s]\nk=\"abc\xe4\xb8\xad\"\n");
  // The quotes are stripped before the cut: "abc" and a three-byte character make 6 bytes, one
  // over the limit of 5, so the character goes whole.
  EXPECT_EQ(ReadPrivateProfileSections(file, {kMostIniFileBytes, 5})[0].Value("k"), "abc");
}

TEST_F(IniFileTest, DeletesKeysAndSections) {
  WriteFileBytes(file, "[a]\nk=1\nj=2\n[b]\nk=3\n[c]\n");
  ASSERT_TRUE(DeletePrivateProfileKey("A", "K", file));
  ASSERT_TRUE(DeletePrivateProfileSection("b", file));
  // Removing a section that is not there succeeds and changes nothing.
  ASSERT_TRUE(DeletePrivateProfileSection("missing", file));
  // Deleting [b] stops at the [c] header, which stays although it has no keys.
  EXPECT_EQ(ReadFileBytes(file), "[a]\nj=2\n[c]\n");
}

}  // namespace
}  // namespace platform
