/*
 * Builds windows and menus from small skins and checks the controls, attributes, command ids,
 * refusals and painted pixels that come out. The fixture writes a fresh archive under a test home
 * and points CPaintManagerUI's static resource settings at it, so a builder afterwards needs only
 * a name inside the archive. Tests that paint or look up controls first attach the built root to
 * the manager and give it a client size. The last two tests open archives through SkinResources
 * directly, to check how an entry's declared size and the size cap decide whether it is read.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>

#include "kit/button_ui.h"
#include "kit/dialog_builder.h"
#include "kit/menu_ui.h"
#include "kit/paint_manager_ui.h"
#include "kit/scroll_bar_ui.h"
#include "kit/skin_resources.h"
#include "kit/test_skin.h"
#include "kit/vertical_layout_ui.h"
#include "testing/test_home.h"

namespace DuiLib {
namespace {

using kit_testing::PixelAt;

// Colours are 0xAARRGGBB, the form PixelAt returns. Red and blue are the two halves of sheet.png,
// and kHot repeats the hotbkcolor of the Button default in kMainLayout, so the two have to change
// together.
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kBlue = 0xFF0000FF;
constexpr uint32_t kHot = 0xFF00FF00;

// The tests below depend on these values. The source of "pic" covers columns 10 to 19 of the 20
// pixel wide sheet, which is its right half, while "whole" names no source and gets the full
// picture. Gauge and Mystery are not tags of the kit, so they exercise the factory: one is
// answered, the other is not.
const char kMainLayout[] = R"(<?xml version="1.0" encoding="utf-8"?>
<Window size="300,200" caption="0,0,0,30">
  <Font name="Noto Sans CJK SC" size="16" default="true"/>
  <Default name="Button" value="textcolor=&quot;#FF112233&quot; hotbkcolor=&quot;#FF00FF00&quot;"/>
  <Default name="VScrollBar" value="width=&quot;9&quot;"/>
  <Default name="RowStyle" value="height=&quot;33&quot; bkcolor=&quot;#FF010203&quot;"/>
  <VerticalLayout name="root" bkcolor="#FFFFFFFF">
    <Label name="title" text="页面分析" height="40" textcolor="#FF000000"/>
    <HorizontalLayout height="40">
      <Button name="ok" text="OK" width="100"/>
      <Control name="pic" width="10" height="10" bkimage="file='sheet.png' source='10,0,20,10'"/>
      <Control name="whole" width="20" height="10" bkimage="sheet.png"/>
      <Gauge name="custom" width="30"/>
      <Mystery name="dropped"><Button name="inside_dropped"/></Mystery>
    </HorizontalLayout>
    <VerticalLayout name="list" vscrollbar="true"/>
  </VerticalLayout>
</Window>
)";

// The ids cover three cases: a plain number, a number with a leading space and a trailing letter,
// and none at all. The file is stored in a subfolder of the archive, so opening it also exercises
// separators in names.
const char kMenuLayout[] = R"(<Window>
  <Menu name="menu">
    <MenuElement name="open" text="打开" id="40005"/>
    <MenuElement name="tools" text="工具">
      <MenuElement name="md5" text="MD5" id=" 40030x"/>
    </MenuElement>
    <MenuElement name="plain" text="无"/>
  </Menu>
</Window>)";

// The program's own tag, as a program's factory answers it.
class GaugeUI : public CControlUI {
 public:
  std::string_view GetClass() const override { return "GaugeUI"; }
};

// Records each class name it is asked for, in order, so that a test can check both what reached it
// and what did not. Null is its answer for a tag it does not know.
class Factory : public IDialogBuilderCallback {
 public:
  CControlUI* CreateControl(std::string_view class_name) override {
    asked.emplace_back(class_name);
    if (class_name == "Gauge") return new GaugeUI();
    return nullptr;
  }
  std::vector<std::string> asked;
};

// The members are destroyed in reverse order, so the manager and the factory go before the test
// home that holds their files. The resource path and archive are static in the manager's class and
// outlive a test; SetUp sets both again each time.
class SkinArchive : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = home_.root() / "UI";
    std::filesystem::create_directories(folder_);
    // Some entries are bad on purpose. self.xml includes itself without end, and fan.xml does so a
    // million times at each level. fonts.xml asks for an extreme font id and size, and for 30
    // pixel corners on a picture of only 20 x 10.
    ASSERT_TRUE(kit_testing::WriteZip(folder_ / "gray.zip",
                                      {{"Skin.xml", kMainLayout},
                                       {"menus/DataMenu.xml", kMenuLayout},
                                       {"sheet.png", kit_testing::TwoColourPng(20, 10, 10, kRed, kBlue)},
                                       {"broken.xml", "<Window><VerticalLayout><Button></Window>"},
                                       {"empty.xml", "<Window size='10,10'><Font name='x'/></Window>"},
                                       {"self.xml", "<Window><VerticalLayout><Include source='self.xml'/>"
                                                    "</VerticalLayout></Window>"},
                                       {"fan.xml", "<Window><VerticalLayout><Include source='fan.xml' count='1000000'/>"
                                                   "</VerticalLayout></Window>"},
                                       {"fonts.xml", "<Window size='60,40'><Font id='2147483647' name='x' size='9'/>"
                                                     "<Font id='5' name='x' size='3000000'/>"
                                                     "<VerticalLayout><Label text='W' font='5'/>"
                                                     "<Control height='20' bkimage=\"file='sheet.png' "
                                                     "corner='30,30,30,30'\"/></VerticalLayout></Window>"}}));
    // The archive is given by its bare name and found in the resource path, so the path has to be
    // set first.
    CPaintManagerUI::SetResourcePath(folder_.string());
    ASSERT_TRUE(CPaintManagerUI::SetResourceZip("gray.zip"));
  }

  // Builds Skin.xml into the manager at 300 x 200.
  void BuildMain() {
    // The size comes from the Window tag, which Create reads into the manager, so it can be asked
    // for only after the build. Setting the client size comes last because positions are worked
    // out for the attached root. The test does not delete the root once it is attached.
    CDialogBuilder builder;
    CControlUI* root = builder.Create("Skin.xml", &factory_, &manager_);
    ASSERT_NE(root, nullptr) << builder.GetLastErrorMessage();
    manager_.AttachDialog(root);
    SIZE size = manager_.GetInitSize();
    manager_.SetClientSize(size.cx, size.cy);
  }

  testing_support::TestHome home_;
  std::filesystem::path folder_;
  Factory factory_;
  CPaintManagerUI manager_;
};

TEST_F(SkinArchive, BuildsTheWindowFromTheArchive) {
  BuildMain();
  EXPECT_EQ(manager_.GetInitSize(), (SIZE{300, 200}));
  EXPECT_EQ(manager_.GetCaptionRect(), (RECT{0, 0, 0, 30}));
  EXPECT_NE(manager_.FindControl("title"), nullptr);
  EXPECT_EQ(manager_.FindControl("title")->GetText(), "页面分析");
  EXPECT_EQ(manager_.FindControl("ok")->GetClass(), "ButtonUI");
  // Found from its container as well as from the window.
  CControlUI* root = manager_.FindControl("root");
  EXPECT_EQ(manager_.FindSubControlByName(root, "pic"), manager_.FindControl("pic"));
}

TEST_F(SkinArchive, UnknownTagsReachTheFactoryAndOthersAreLeftOut) {
  BuildMain();
  EXPECT_EQ(manager_.FindControl("custom")->GetClass(), "GaugeUI");
  EXPECT_EQ(manager_.FindControl("dropped"), nullptr);
  // A tag nobody answers takes its whole subtree with it, even a child such as this Button that
  // the kit could build itself.
  EXPECT_EQ(manager_.FindControl("inside_dropped"), nullptr);
  // The kit's own tags never reach the program.
  EXPECT_EQ(factory_.asked, (std::vector<std::string>{"Gauge", "Mystery"}));
}

TEST_F(SkinArchive, DefaultAttributeListsApply) {
  BuildMain();
  auto* ok = static_cast<CButtonUI*>(manager_.FindControl("ok"));
  EXPECT_EQ(ok->GetTextColor(), 0xFF112233u);
  // A named list is the program's to apply.
  CControlUI* row = new CControlUI();
  // RowStyle is not the name of a tag, so building the layout applies it to nothing; the test
  // fetches the list and applies it by hand. The row is then added to the list, which keeps it, so
  // it is not deleted here.
  row->ApplyAttributeList(manager_.GetDefaultAttributeList("RowStyle"));
  EXPECT_EQ(row->GetFixedHeight(), 33);
  EXPECT_EQ(row->GetBkColor(), 0xFF010203u);
  static_cast<CVerticalLayoutUI*>(manager_.FindControl("list"))->Add(row);
  // Scroll bars take their own default list.
  EXPECT_EQ(static_cast<CVerticalLayoutUI*>(manager_.FindControl("list"))->GetVerticalScrollBar()->GetFixedWidth(), 9);
}

TEST_F(SkinArchive, BrokenOrEmptyLayoutsAreRefused) {
  // Four different reasons to fail: tags that do not match, a window without any control, a name
  // that is not in the archive, and a name that climbs out of the folder. Each gets a new builder,
  // so a message left by an earlier failure cannot satisfy the check.
  for (const char* name : {"broken.xml", "empty.xml", "missing.xml", "../Skin.xml"}) {
    CDialogBuilder builder;
    EXPECT_EQ(builder.Create(name, &factory_, &manager_), nullptr) << name;
    EXPECT_FALSE(builder.GetLastErrorMessage().empty()) << name;
  }
}

TEST_F(SkinArchive, HostileLayoutsEndWithoutExhaustingAnything) {
  for (const char* name : {"self.xml", "fan.xml"}) {
    CDialogBuilder builder;
    EXPECT_EQ(builder.Create(name, &factory_, &manager_), nullptr) << name;
    EXPECT_FALSE(builder.GetLastErrorMessage().empty()) << name;
  }
  CDialogBuilder builder;
  // Unlike the two layouts above, this one must build: its extreme values are brought into range
  // instead of refused. The font size of 3000000, for example, has to come out as 1000 or less.
  CControlUI* root = builder.Create("fonts.xml", &factory_, &manager_);
  ASSERT_NE(root, nullptr) << builder.GetLastErrorMessage();
  manager_.AttachDialog(root);
  manager_.SetClientSize(60, 40);
  EXPECT_LE(manager_.GetFontInfo(5)->iSize, 1000);
  // Corners larger than the picture are cut to it when painted.
  cairo_surface_destroy(manager_.RenderToSurface());
}

TEST_F(SkinArchive, MenusCarryCommandIdsAndNestedItems) {
  CDialogBuilder builder;
  // The backslash must find the entry stored as "menus/DataMenu.xml". This root is never attached
  // to the manager, so the test owns it through the unique_ptr.
  std::unique_ptr<CControlUI> root(builder.Create("menus\\DataMenu.xml", nullptr, &manager_));
  ASSERT_NE(root, nullptr) << builder.GetLastErrorMessage();
  // GetInterface returns a void pointer, so the cast holds only because the name asked for and the
  // type cast to belong together.
  auto* menu = static_cast<CMenuUI*>(root->GetInterface("Menu"));
  ASSERT_NE(menu, nullptr);
  auto items = menu->GetMenuItems();
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0]->GetCommandId(), 40005);
  EXPECT_FALSE(items[0]->HasSubMenu());
  ASSERT_TRUE(items[1]->HasSubMenu());
  EXPECT_EQ(items[1]->GetSubMenuItems()[0]->GetCommandId(), 40030);  // read as atoi reads it
  // Items of a submenu are hidden after the build, though they can be reached and carry their ids.
  EXPECT_FALSE(items[1]->GetSubMenuItems()[0]->IsVisible());
  EXPECT_EQ(items[2]->GetCommandId(), 0);
}

TEST_F(SkinArchive, PaintsOffscreenWithImagesStatesAndChineseText) {
  BuildMain();
  cairo_surface_t* surface = manager_.RenderToSurface();
  ASSERT_EQ(cairo_surface_write_to_png(surface, (home_.root() / "window.png").c_str()), CAIRO_STATUS_SUCCESS);
  // The window starts white; the title's glyphs leave dark pixels.
  EXPECT_EQ(PixelAt(surface, 299, 199), kWhite);
  // The title is 40 high and its text starts at the left, so this area covers it. The test asks
  // for more than 50 changed pixels and not an exact count, since glyph shapes depend on the fonts
  // installed.
  EXPECT_GT(kit_testing::CountPixelsOtherThan(surface, 0, 0, 150, 40, kWhite), 50);
  // "pic" shows only the blue half of the sheet; "whole" shows both halves.
  const RECT pic = manager_.FindControl("pic")->GetPos();
  // Both ends of the control are read, because a source rectangle that was ignored or shifted
  // would let red in at the left. For "whole", 20 pixels wide, column 1 is red and column 19 is
  // blue.
  EXPECT_EQ(PixelAt(surface, pic.left + 2, pic.top + 2), kBlue);
  EXPECT_EQ(PixelAt(surface, pic.right - 1, pic.bottom - 1), kBlue);
  const RECT whole = manager_.FindControl("whole")->GetPos();
  EXPECT_EQ(PixelAt(surface, whole.left + 1, whole.top + 1), kRed);
  EXPECT_EQ(PixelAt(surface, whole.right - 1, whole.top + 1), kBlue);
  const RECT ok = manager_.FindControl("ok")->GetPos();
  // Before the mouse arrives the button has no background of its own, so the white of the root
  // shows through. This is the value the hot state is compared with.
  EXPECT_EQ(PixelAt(surface, ok.left + 2, ok.top + 2), kWhite);
  cairo_surface_destroy(surface);

  // The mouse over the button makes it hot: its hot background shows.
  manager_.HandleInput(InputEvent{InputKind::MouseMove, POINT{ok.left + 5, ok.top + 5}});
  // The state change must also mark an area for repainting; without it a real window would go on
  // showing the old picture.
  EXPECT_FALSE(IsRectEmpty(manager_.TakeInvalidRect()));
  surface = manager_.RenderToSurface();
  EXPECT_EQ(PixelAt(surface, ok.left + 2, ok.top + 2), kHot);
  // The button's text is drawn over it.
  EXPECT_GT(kit_testing::CountPixelsOtherThan(surface, ok.left, ok.top, ok.right, ok.bottom, kHot), 10);
  cairo_surface_destroy(surface);
}

TEST_F(SkinArchive, ReadsFromAFolderWhenThereIsNoArchive) {
  // The stream is a temporary, closed at the end of this statement, so the text is on disk before
  // the builder reads it.
  std::ofstream(folder_ / "Plain.xml") << "<Window size='5,6'><Label name='x'/></Window>";
  CPaintManagerUI::SetResourcePath(folder_.string());
  // The failed call must leave reading from the folder in force. Plain.xml exists only there and
  // not in gray.zip, so the build below cannot succeed from the archive of SetUp.
  EXPECT_FALSE(CPaintManagerUI::SetResourceZip("absent.zip"));
  CDialogBuilder builder;
  std::unique_ptr<CControlUI> root(builder.Create("plain.xml", nullptr, &manager_));  // any case
  ASSERT_NE(root, nullptr) << builder.GetLastErrorMessage();
  EXPECT_EQ(root->GetName(), "x");
}

// The most the process has had resident so far, in bytes.
size_t PeakResidentBytes() {
  // Linux gives ru_maxrss in KiB, hence the factor of 1024. It is a high-water mark that does not
  // fall when memory is freed, so only a rise between two readings says something.
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<size_t>(usage.ru_maxrss) * 1024;
}

// Writes an archive whose one entry "big.xml" holds 4 KiB but whose
// directory and local header declare `declared` bytes.
void WriteArchiveDeclaring(const std::filesystem::path& path, uint32_t declared) {
  ASSERT_TRUE(kit_testing::WriteZip(path, {{"big.xml", std::string(4096, 'a')}}));
  std::string bytes = testing_support::ReadFileBytes(path);
  auto put = [&](size_t at) {
    // Zip headers store numbers with the lowest byte first: 2048, which is 0x800, is written as 00
    // 08 00 00.
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(declared >> (8 * i));
  };
  ASSERT_EQ(bytes.compare(0, 4, "PK\3\4"), 0);
  put(22);  // the local header's uncompressed size
  // With one entry there is one directory record, so the first match of its signature is the one
  // to change. Both places get the same number, so the two headers agree with each other and only
  // the data contradicts them.
  size_t central = bytes.find("PK\1\2");
  ASSERT_NE(central, std::string::npos);
  put(central + 24);  // the directory's
  testing_support::WriteFileBytes(path, bytes);
}

// An entry is allocated only as its bytes really come, and only up to the
// cap: a small archive that declares a huge entry costs no memory.
TEST(SkinArchiveEntries, AnEntryThatLiesAboutItsSizeIsRefusedWithoutReservingIt) {
  testing_support::TestHome home;
  const struct {
    const char* name;
    uint32_t declared;
  } cases[] = {
      // Smallest first: the peak only rises.
      {"declared 2 KiB, holds 4 KiB", 2048},
      {"declared 12 MiB (under the cap), holds 4 KiB", 12u << 20},
      {"declared 4 GiB, holds 4 KiB", 0xFFFFFFFEu},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path archive = home.root() / "lying.zip";
    WriteArchiveDeclaring(archive, c.declared);
    auto skin = SkinResources::OpenZip(archive.string(), nullptr);
    ASSERT_TRUE(skin);
    // Taken after the archive is opened, so that only the read is measured. The 4 MiB allowed
    // below leaves room for noise, yet is well under the 12 MiB that a buffer filled to the
    // declared size would need.
    const size_t peak_before = PeakResidentBytes();
    std::string bytes;
    EXPECT_FALSE(skin->Read("big.xml", &bytes));
    EXPECT_LT(PeakResidentBytes() - peak_before, size_t{4} << 20);
  }
}

// Checks both sides of the limit: 16777216 bytes are read in full, and one byte more is refused.
TEST(SkinArchiveEntries, AnEntryLargerThanTheCapIsRefusedAndOneAtTheCapIsRead) {
  testing_support::TestHome home;
  const std::filesystem::path archive = home.root() / "large.zip";
  ASSERT_TRUE(kit_testing::WriteZip(
      archive, {{"at_cap.png", std::string(SkinResources::kMaxEntryBytes, '\0')},
                {"over_cap.png", std::string(SkinResources::kMaxEntryBytes + 1, '\0')}}));
  auto skin = SkinResources::OpenZip(archive.string(), nullptr);
  ASSERT_TRUE(skin);
  std::string bytes;
  EXPECT_FALSE(skin->Read("over_cap.png", &bytes));
  ASSERT_TRUE(skin->Read("at_cap.png", &bytes));
  EXPECT_EQ(bytes.size(), SkinResources::kMaxEntryBytes);
}

}  // namespace
}  // namespace DuiLib
