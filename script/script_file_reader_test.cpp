/*
 * Feeds script files to the reader and checks the outcome as text. A test writes XML to a file,
 * loads it through CScriptManager and searches the dump of the resulting document; the checks on
 * size, file type and encoding also call ReadScriptFileText and Utf8ToAnsi directly. Within a test
 * one manager takes load after load, so a later load replaces or drops the script of an earlier
 * one, and the tests on keeping, dropping and announcing a script depend on that order.
 */
#include "script/script_file_reader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "script/script_element_names.h"
#include "script/script_manager.h"
#include "script/script_test_support.h"
#include "testing/test_home.h"

namespace script_manager {
namespace {

using testing::DumpScriptDocument;
using testing::RecordingView;
using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

// Holds full_names.ksx, compact_names.ksx and sample_dump.txt, which describe one document and
// have to change together. The test on unreadable files also counts on full_names.ksx having two
// steps.
const std::filesystem::path kTestData = SCRIPT_TESTDATA_DIR;

class ScriptFileReaderTest : public ::testing::Test {
 protected:
  // Loads the text as a script file; the dump of the document, or "failed".
  std::string LoadText(const std::string& text) {
    WriteFileBytes(path, text);
    // Both kinds of refusal, an unreadable file and a text that does not parse, give this word. A
    // test that must tell them apart looks at IsScriptLoaded afterwards.
    if (!manager.LoadScriptFile(path)) return "failed";
    return DumpScriptDocument(*manager.GetScriptDocument());
  }

  testing_support::TestHome home;
  // Built from home, which therefore has to be declared before it: members are initialised in the
  // order of their declaration.
  std::filesystem::path path = home.root() / "case.ksx";
  CScriptManager manager;
};

// Both spellings are part of the file format. The odd deamon has to stay as it is, for the custom
// hosts case below reads a text that uses it.
TEST(ScriptElementNamesTest, CompactNamesFollowTheirNumbering) {
  struct Case {
    ScriptElement id;
    const char* compact;
    const char* full;
  };
  const Case cases[] = {
      {ScriptElement::kVersion, "a", "version"},
      {ScriptElement::kSlowThreshold, "a9", "slow_threshold"},
      {ScriptElement::kDownloadActiveX, "b", "download_activex"},
      {ScriptElement::kTransaction, "c6", "transaction"},
      {ScriptElement::kSteps, "f0", "steps"},
      {ScriptElement::kStep, "a8", "step"},
      {ScriptElement::kDeamon, "f5", "deamon"},
      {ScriptElement::kSpeedLimit, "g5", "speed_limit"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetElementName(c.id, ScriptNaming::kCompact), c.compact);
    EXPECT_EQ(GetElementName(c.id, ScriptNaming::kFull), c.full);
  }
}

TEST_F(ScriptFileReaderTest, BothNamingsOfTheSampleLoadIntoTheSameDocument) {
  ASSERT_TRUE(manager.LoadScriptFile(kTestData / "full_names.ksx"));
  // The dump is taken as a string before the second load, because that load destroys the document
  // it was made from.
  const std::string full = DumpScriptDocument(*manager.GetScriptDocument());
  ASSERT_TRUE(manager.LoadScriptFile(kTestData / "compact_names.ksx"));
  const std::string compact = DumpScriptDocument(*manager.GetScriptDocument());
  EXPECT_EQ(full, compact);
  // Equality of the two alone would miss a mistake that both namings share, so one of them is also
  // compared with a stored dump.
  EXPECT_EQ(full, ReadFileBytes(kTestData / "sample_dump.txt"));
}

// One text and what its dump must and must not contain. The parts are plain substrings, so one of
// them may span lines or end in the blank that closes a value.
struct ReaderCase {
  const char* name;
  std::string xml;
  std::vector<std::string> present;  // dump lines or parts of them; "failed" for a failed load
  std::vector<std::string> absent;
};

std::string Steps(const std::string& steps) {
  return "<transaction><steps>" + steps + "</steps></transaction>";
}
std::string Action(const std::string& action) {
  return Steps("<step><actions>" + action + "</actions></step>");
}
std::string Options(const std::string& options) {
  return "<transaction><config>" + options + "</config></transaction>";
}

TEST_F(ScriptFileReaderTest, IrregularFilesEndAsTheFormatSays) {
  // Several expected values are defaults and so show where reading stopped. Where an unknown
  // element ends the action, the file gives wait_time 9 behind it, and wait=3000, the value of a
  // new action, proves that the 9 was not read; height=600 does the same for a step config. The
  // key code 4294967361 is 2^32 + 65, which would come out as 65 if the number wrapped, while
  // saturation gives 2147483647. The blank in "version=2.1 " keeps a dump with version=2.15 from
  // matching.
  const ReaderCase cases[] = {
      {"compact root with a full child", "<c6><steps/></c6>", {"failed"}, {}},
      {"compact root with a compact child",
       "<c6><f0><a8><d7>x</d7></a8></f0></c6>",
       {"step id=[] name=[x]"},
       {}},
      {"root of another name", "<script><steps/></script>", {"failed"}, {}},
      {"comment in the root", "<transaction><!-- c --><version>3.0</version></transaction>", {"failed"}, {}},
      {"text in the root", "<transaction>hello<version>3.0</version></transaction>", {"failed"}, {}},
      {"unknown child of the root", "<transaction><language>zh</language></transaction>", {"failed"}, {}},
      {"comment in a step ends the step only",
       Steps("<step><name>a</name><!-- c --><id>x</id></step><step><name>b</name></step>"),
       {"step id=[] name=[a]", "step id=[] name=[b]"},
       {"id=[x]"}},
      {"non-step child of steps ends the list",
       Steps("<step><name>a</name></step><foo/><step><name>b</name></step>"),
       {"name=[a]"},
       {"name=[b]"}},
      {"second attribute after type keeps the type only",
       Action("<action type=\"Click\" extra=\"1\"><group_id>5</group_id></action>"),
       {"action type=[Click] group=0 enabled=1 status=0", "wait=3000", "timeout=60000", "locator: none"},
       {}},
      {"attribute before type stops at once",
       Action("<action extra=\"1\" type=\"Click\"/>"),
       {"action type=[] "},
       {}},
      {"an unknown element ends the action, later actions are read",
       Action("<action type=\"Click\"><group_id>3</group_id><language>x</language><wait_time>9</wait_time>"
              "</action><action type=\"Navigate\"/>"),
       {"type=[Click] group=3", "wait=3000", "type=[Navigate]"},
       {"wait=9"}},
      {"a non-dom child ends the doms but the locator stays",
       Action("<action><locator><window>2</window><frame>T(FRAME[0])</frame><doms><dom type=\"ID\">I(a)</dom>"
              "<x>1</x><dom type=\"Name\">N(b[0])</dom></doms><window>5</window></locator></action>"),
       {"locator: window=2 frame=[T(FRAME[0])] {ID=I(a)}\n"},
       {"N(b[0])"}},
      {"a broken ads container is discarded",
       Action("<action><locator_of_ads_container><frame>T(FRAME[0])</frame><doms><x/></doms>"
              "</locator_of_ads_container></action>"),
       {"ads_container: none"},
       {}},
      {"a dom without type takes the key before it",
       Action("<action><locator><doms><dom type=\"ID\">I(a)</dom><dom>I(b)</dom></doms></locator></action>"),
       {"{ID=I(a)} {ID=I(b)}"},
       {}},
      {"the first dom without type has the empty key",
       Action("<action><locator><doms><dom>I(a)</dom><dom other=\"x\">I(b)</dom></doms></locator></action>"),
       {"{=I(a)}\n"},
       {"I(b)"}},
      {"versions", "<transaction><version>2.15</version></transaction>", {"version=2.1 "}, {}},
      {"short version", "<transaction><version>3</version></transaction>", {"version=3.0 "}, {}},
      {"empty version", "<transaction><version/></transaction>", {"version=0.0 "}, {}},
      {"numbers read like atoi and saturate",
       Action("<action><wait_time>abc</wait_time><timeout>500ms</timeout><x>99999999999</x>"
              "<y>-99999999999</y><selected_index> 7</selected_index></action>"),
       {"wait=0", "timeout=500", "xy=2147483647,-2147483648", "selected=7"},
       {}},
      {"empty post data stays empty",
       Action("<action><post_data></post_data><post_data/></action>"),
       {"post=[]"},
       {}},
      {"flags are YES exactly, around trimmed space",
       Options("<block_popup>yes</block_popup><clear_cache> YES\n</clear_cache><run_script>Yes</run_script>"),
       {"popup=0 cache=1 compression=0 script=0"},
       {}},
      {"two steps elements append in order",
       "<transaction><steps><step><name>a</name></step></steps><version>3.2</version>"
       "<steps><step><name>b</name></step></steps></transaction>",
       {"version=3.2", "name=[a]", "name=[b]"},
       {}},
      {"a second cruise replaces the first",
       "<transaction><cruise><actions><action type=\"A\"/></actions></cruise>"
       "<cruise><actions><action type=\"B\"/></actions><x/><actions><action type=\"C\"/></actions></cruise>"
       "</transaction>",
       {"cruise\n  action type=[B]"},
       {"type=[A]", "type=[C]"}},
      {"custom hosts pair up in order and keep the first host of a name",
       Options("<custom_hosts><a><deamon>x.com</deamon><host>1.1.1.1</host></a><b><host>2.2.2.2</host></b>"
               "<c><deamon>x.com</deamon><host>3.3.3.3</host><other/></c><!-- c --></custom_hosts>"
               "<speed_limit>-12x</speed_limit>"),
       {"host []=[2.2.2.2]", "host [x.com]=[1.1.1.1]", "speed=-12"},
       {"3.3.3.3"}},
      {"custom headers take modify",
       Options("<custom_headers modify=\"First\"><h><name>A</name><value>1</value></h><h><value>2</value></h>"
               "</custom_headers><run_java>YES</run_java>"),
       {"java=1", "modify=[First]", "header []=[2]", "header [A]=[1]"},
       {}},
      {"another attribute on custom headers stops the options",
       Options(
           "<custom_headers mode=\"x\" modify=\"All\"><h><name>A</name><value>1</value></h></custom_headers>"
           "<run_java>YES</run_java>"),
       {"java=0", "modify=[None]"},
       {"header"}},
      {"browser as first child",
       "<transaction><browser>Gecko</browser></transaction>",
       {"browser=[Gecko]"},
       {}},
      {"a list keeps the items before a stranger and the config goes on",
       Steps("<step><config><keywords><keyword>a</keyword><x>b</x><keyword>c</keyword></keywords>"
             "<slow_threshold>7</slow_threshold><bad/><first_screen_height>9</first_screen_height></config>"
             "<name>n</name></step>"),
       {"slow=7", "height=600", "keywords: [a]\n", "name=[n]"},
       {}},
      {"key codes saturate",
       Action("<action><key_codes><key_code>65</key_code><key_code>4294967361</key_code>"
              "</key_codes></action>"),
       {"key_codes: 65 2147483647\n"},
       {}},
      {"a processing instruction is a node named by its target",
       "<transaction><?version 3.9?><?other?></transaction>",
       {"failed"},
       {}},
      {"a processing instruction of an allowed name is read like that element",
       "<transaction><?version 3.9?></transaction>",
       {"version=3.9 "},
       {}},
      {"CDATA beside elements is a node no place allows",
       Steps("<step><name>a</name><![CDATA[x]]><id>b</id></step>"),
       {"id=[] name=[a]"},
       {}},
      {"quoted markup characters in attributes", Action("<action type='a>b/'/>"), {"type=[a>b/]"}, {}},
      {"nested markup inside a text element",
       Action("<action><value> a<i>b</i>c </value></action>"),
       {"value=[abc]"},
       {}},
  };
  for (const ReaderCase& c : cases) {
    const std::string dump = LoadText(c.xml);
    for (const std::string& part : c.present)
      EXPECT_NE(dump.find(part), std::string::npos) << c.name << "\n" << dump;
    // The word for a failed load contains none of these parts either, so this loop proves nothing
    // alone; each case therefore names at least one present part.
    for (const std::string& part : c.absent)
      EXPECT_EQ(dump.find(part), std::string::npos) << c.name << "\n" << dump;
  }
}

// A document type declaration is legal XML, yet it is refused here as well. Without one &nbsp; has
// no definition, so that reference fails too.
TEST_F(ScriptFileReaderTest, TextThatIsNoSingleWellFormedDocumentFails) {
  // The last two numeric references carry 0x41 in their low 32 bits. A parser that let the number
  // wrap would read the letter A and accept the text, so the count has to stop once it passes the
  // largest code point, 0x10FFFF.
  const char* refused[] = {
      "",
      "   ",
      "not xml",
      "<transaction>",
      "<transaction><steps></transaction>",
      "<transaction/><transaction/>",
      "<transaction/>trailing",
      "<!DOCTYPE transaction><transaction/>",
      "<transaction><browser>&nbsp;</browser></transaction>",
      "<transaction><browser>a & b</browser></transaction>",
      // One element, written on two lines.
      ("<transaction><steps><step><actions><action type=\"a\" "
       "type=\"b\"/></actions></step></steps></transaction>"),
      "<!-- only a comment -->",
      "<transaction/><?xml version=\"1.0\"?>",
      "<transaction><![CDATA[x]]></transaction><![CDATA[y]]>",
      // Attribute values are checked like text.
      "<transaction><steps><step><actions><action type=\"A&B\"/></actions></step></steps></transaction>",
      "<transaction><steps><step><actions><action type=\"&nbsp;\"/></actions></step></steps></transaction>",
      "<transaction><steps><step><actions><action type=\"A<B\"/></actions></step></steps></transaction>",
      "<transaction><steps><step><actions><action type='&#0;'/></actions></step></steps></transaction>",
      // References to code points that are no XML characters.
      "<transaction><browser>a&#0;b</browser></transaction>",
      "<transaction><browser>&#x1;</browser></transaction>",
      "<transaction><browser>&#11;</browser></transaction>",
      "<transaction><browser>&#x1F;</browser></transaction>",
      "<transaction><browser>&#xD800;</browser></transaction>",
      "<transaction><browser>&#xDFFF;</browser></transaction>",
      "<transaction><browser>&#xFFFE;</browser></transaction>",
      "<transaction><browser>&#65535;</browser></transaction>",
      "<transaction><browser>&#x110000;</browser></transaction>",
      "<transaction><browser>&#x100000000000000041;</browser></transaction>",
      "<transaction><browser>&#4294967361;</browser></transaction>",
      // Raw control characters, in text, in a comment, in a tag.
      "<transaction><browser>a\x01b</browser></transaction>",
      "<transaction><!-- \x1F --></transaction>",
      "<transaction\x0B/>",
      "<transaction><browser>a]]>b</browser></transaction>",
  };
  // The text after this loop is the counterpart, with code points at the edges of the allowed
  // ranges. Its leading tab is missing from the expected value because space around a text is
  // trimmed; the tab in the middle stays. The last of the three expected brackets is the one the
  // dump adds.
  for (const char* text : refused) EXPECT_EQ(LoadText(text), "failed") << text;
  // The limits themselves are characters.
  EXPECT_NE(LoadText("<transaction><browser>&#x9;&#xD7FF;&#xE000;&#xFFFD;&#x10FFFF;\tb]]</browser></transaction>")
                .find("browser=[\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBD\xF4\x8F\xBF\xBF\tb]]]"),
            std::string::npos);
}

// A method that called itself once per level would go 200000 calls deep. The test therefore covers
// reading the elements, gathering their text and freeing whatever was built for them.
TEST_F(ScriptFileReaderTest, DeepNestingIsReadWithoutExhaustingTheStack) {
  std::string nested;
  for (int i = 0; i < 200000; ++i) nested += "<a x='1'>";
  nested += "4.2";
  for (int i = 0; i < 200000; ++i) nested += "</a>";
  EXPECT_NE(LoadText("<transaction><version>" + nested + "</version></transaction>").find("version=4.2 "),
            std::string::npos);
}

TEST_F(ScriptFileReaderTest, TextIsReadAsUtf8UpToTheFirstZero) {
  // A leading byte order mark is skipped. FF cannot begin a sequence and gives one U+FFFD; C3
  // wants a continuation byte, finds the bracket and gives another, and the bracket itself is
  // kept. The two references become E4 B8 AD and an ampersand.
  std::string text = "\xEF\xBB\xBF<transaction><browser>a\xFF\xC3(b&#x4E2D;&amp;</browser></transaction>";
  // The zero is appended as a counted string, since a literal added as a char pointer would end at
  // it. The broken tag behind it would fail the parse if reading went on.
  text += std::string(1, '\0') + "<garbage";
  EXPECT_NE(LoadText(text).find("browser=[a\xEF\xBF\xBD\xEF\xBF\xBD(b\xE4\xB8\xAD&]"), std::string::npos);
  // The bytes of a sequence that can never be valid are replaced singly, one that is merely cut
  // off as a whole. ED A0 80, a surrogate, gives three, F4 90 80 80, beyond 10FFFF, gives four,
  // and E4 B8 at the end gives one: three before the x and five after it.
  EXPECT_EQ(
      Utf8ToAnsi("\xED\xA0\x80x\xF4\x90\x80\x80\xE4\xB8"),
      "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBDx\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST_F(ScriptFileReaderTest, AnUnreadableFileKeepsTheScriptAndABrokenOneDropsIt) {
  ASSERT_TRUE(manager.LoadScriptFile(kTestData / "full_names.ksx"));
  EXPECT_FALSE(manager.LoadScriptFile(home.root() / "missing.ksx"));
  EXPECT_FALSE(manager.LoadScriptFile(home.root()));
  // No write bit at all: refused also when running as root.
  const std::filesystem::path read_only = home.root() / "read_only.ksx";
  WriteFileBytes(read_only, "<transaction/>");
  ASSERT_EQ(chmod(read_only.c_str(), 0444), 0);
  EXPECT_FALSE(manager.LoadScriptFile(read_only));
  EXPECT_TRUE(manager.IsScriptLoaded());
  // The read-only file has no steps, so a count of two shows that the sample is still the script
  // loaded.
  EXPECT_EQ(manager.GetScriptDocument()->GetStepCount(), 2);

  // This file is readable and well formed; it fails only when the reader meets the unknown child.
  // By then LoadScriptFile has passed the point up to which the old script is kept.
  EXPECT_EQ(LoadText("<transaction><oops/></transaction>"), "failed");
  EXPECT_FALSE(manager.IsScriptLoaded());
  EXPECT_EQ(manager.GetScriptDocument(), nullptr);
}

// Only a regular file of a bounded size is read: a FIFO in a script's place
// must not block the window thread, nor a huge file take its memory.
TEST_F(ScriptFileReaderTest, RefusesWhatIsNotARegularFileOfBoundedSize) {
  const std::filesystem::path fifo = home.root() / "fifo.ksx";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::filesystem::path huge = home.root() / "huge.ksx";
  WriteFileBytes(huge, "<transaction/>");
  // Growing a file with truncate fills it with zero bytes. This one is a single byte over the
  // limit of 67108864 and the next exactly at it, so the comparison is pinned from both sides.
  ASSERT_EQ(truncate(huge.c_str(), static_cast<off_t>(kMaxScriptFileBytes) + 1), 0);
  const std::filesystem::path largest = home.root() / "largest.ksx";
  WriteFileBytes(largest, "<transaction/>");
  ASSERT_EQ(truncate(largest.c_str(), static_cast<off_t>(kMaxScriptFileBytes)), 0);

  std::string text = "unchanged";
  EXPECT_FALSE(ReadScriptFileText(fifo, &text));
  EXPECT_FALSE(ReadScriptFileText(huge, &text));
  EXPECT_EQ(text, "unchanged");
  EXPECT_TRUE(ReadScriptFileText(largest, &text));
  // The zero bytes behind the element are cut off at the first of them, which leaves the 14 bytes
  // written.
  EXPECT_EQ(text, "<transaction/>");
}

// A load that fails to parse leaves no script and is not announced; the
// next good load is.
TEST_F(ScriptFileReaderTest, AFailedLoadIsNotAnnouncedToTheView) {
  RecordingView view;
  manager.AttachScriptView(&view);
  ASSERT_TRUE(manager.LoadScriptFile(kTestData / "full_names.ksx"));
  EXPECT_FALSE(manager.LoadScriptFile(home.root() / "missing.ksx"));
  // The step is read before the stranger fails the root. Nothing of it reaches the view, since a
  // fresh document gets its observer only after a successful parse.
  EXPECT_EQ(LoadText("<transaction><steps><step><actions><action type=\"X\"/></actions></step></steps>"
                     "<oops/></transaction>"),
            "failed");
  EXPECT_EQ(view.calls, std::vector<std::string>{"loaded"});
  EXPECT_FALSE(manager.IsScriptLoaded());
  EXPECT_EQ(manager.GetScriptDocument(), nullptr);
  ASSERT_TRUE(manager.LoadScriptFile(kTestData / "compact_names.ksx"));
  EXPECT_EQ(view.calls, (std::vector<std::string>{"loaded", "loaded"}));
}

}  // namespace
}  // namespace script_manager
