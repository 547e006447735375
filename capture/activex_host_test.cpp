// The page host without a browser: which class ids create a page, what the
// layout attributes do, the download-control value, page dialogs and the
// whole-page picture rules.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "capture/activex_ui.h"
#include "capture/whole_page_capture.h"
#include "testing/message_box_recorder.h"
#include "testing/test_home.h"

namespace capture {
namespace {

// A host whose page source only counts how often it is asked.
struct CountingHost {
  // The source returns no page, so these tests need no Chromium. It captures this, so a host must
  // stay where it was built.
  CountingHost() {
    control.SetPageSource([this](browser::TabListener*) -> std::unique_ptr<browser::Tab> {
      ++pages_asked;
      return nullptr;
    });
  }
  CDUIActiveXUI control;
  int pages_asked = 0;
};

// With delayed creation off, setting the class id can already ask for the page, and SetPos
// follows. Expecting exactly one request also shows that positioning does not ask again after the
// source returned null. The cases cover lower-case digits, a name instead of an id, and an id
// without its closing brace.
TEST(ActiveXHost, OnlyTheBrowsersClassIdAsksForAPage) {
  struct Case {
    const char* clsid;
    bool asks;
  };
  const Case cases[] = {
      {"{8856F961-340A-11D0-A96B-00C04FD705A2}", true},
      {"{8856f961-340a-11d0-a96b-00c04fd705a2}", true},
      {"Shell.Explorer.2", true},
      {"{D27CDB6E-AE6D-11CF-96B8-444553540000}", false},  // another class
      {"Some.Control", false},
      {"{00000000-0000-0000-0000-000000000000}", false},
      {"{8856F961-340A-11D0-A96B-00C04FD705A2", false},
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clsid);
    CountingHost host;
    host.control.SetAttribute("delaycreate", "false");
    host.control.SetAttribute("clsid", c.clsid);
    host.control.SetPos({0, 0, 100, 100});
    EXPECT_EQ(host.pages_asked, c.asks ? 1 : 0);
    EXPECT_EQ(host.control.GetHostedPage(), nullptr);
  }
}

// The module is a copy of a real library, so an attempt to load it would succeed and show up; a
// dummy file could fail to load and hide the attempt.
TEST(ActiveXHost, AModuleNameNeverLoadsALibrary) {
  testing_support::TestHome home;
  const std::filesystem::path module = home.root() / "control.so";
  std::filesystem::copy_file("/lib/x86_64-linux-gnu/libz.so.1", module);
  CountingHost host;
  host.control.SetAttribute("modulename", module.string());
  host.control.SetAttribute("clsid", "{D27CDB6E-AE6D-11CF-96B8-444553540000}");
  // Creation is then tried through the layout switch, positioning and the explicit call, so that
  // none of them reaches the module.
  host.control.SetCreateOnLayout(false);
  host.control.SetPos({0, 0, 100, 100});
  EXPECT_FALSE(host.control.CreateHostedObject());
  EXPECT_EQ(host.control.GetModuleName(), module.string());

  std::ifstream maps("/proc/self/maps");
  std::stringstream mapped;
  mapped << maps.rdbuf();
  // A mapped library is listed by its file path. The copy has a path of its own, so a system libz
  // already in the process does not match.
  EXPECT_EQ(mapped.str().find(module.string()), std::string::npos);
  EXPECT_EQ(host.pages_asked, 0);
}

TEST(ActiveXHost, CreationWaitsForTheLayoutUnlessToldOtherwise) {
  CountingHost delayed;
  delayed.control.SetAttribute("clsid", "Shell.Explorer");
  EXPECT_EQ(delayed.pages_asked, 0);
  delayed.control.SetPos({0, 0, 10, 10});
  EXPECT_EQ(delayed.pages_asked, 1);
  delayed.control.SetPos({0, 0, 20, 20});
  // The first request got no page, yet the second SetPos does not try again.
  EXPECT_EQ(delayed.pages_asked, 1) << "positioning again creates nothing new";

  // Here the class id comes first and switching the delay off is what triggers creation, with no
  // SetPos at all.
  CountingHost at_once;
  at_once.control.SetAttribute("clsid", "Shell.Explorer");
  at_once.control.SetAttribute("delaycreate", "false");
  EXPECT_EQ(at_once.pages_asked, 1);

  // Without a class id, turning create-on-layout off creates nothing.
  CountingHost empty;
  empty.control.SetCreateOnLayout(false);
  EXPECT_EQ(empty.pages_asked, 0);
  EXPECT_FALSE(empty.control.IsCreated());
}

// The three download bits are expected whatever the flags say, while each permission that is off
// adds a "no" bit. In the first half only scripts are off, which adds kNoScripts; the second half
// turns off the other three, and scripts stay off from before.
TEST(ActiveXHost, AmbientDownloadControlFollowsTheFourFlags) {
  const uint32_t always = kDownloadImages | kDownloadVideos | kDownloadBackgroundSounds;
  CDUIActiveXCtrl site;
  site.SetRunScripts(false);
  site.SetRunJava(true);
  site.SetDownloadActiveX(true);
  site.SetRunActiveX(true);
  EXPECT_EQ(site.AmbientDownloadControl(), always | kNoScripts);
  site.SetRunJava(false);
  site.SetDownloadActiveX(false);
  site.SetRunActiveX(false);
  EXPECT_EQ(site.AmbientDownloadControl(), always | kNoScripts | kNoJava | kNoDownloadActiveX | kNoRunActiveX);
}

// The recorder answers each box with the given choice. A prompt returns the page's default text on
// OK and nothing on Cancel. The beforeunload case is set to Cancel on purpose: it is still
// accepted, because no box is shown.
TEST(ActiveXHost, PageDialogsAreAnsweredThroughTheMessageBox) {
  struct Case {
    const char* type;
    int choice;
    bool boxed;
    bool accepted;
    const char* prompt_text;
  };
  const Case cases[] = {
      {"alert", platform::kMessageBoxResultOk, true, true, ""},
      {"confirm", platform::kMessageBoxResultOk, true, true, ""},
      {"confirm", platform::kMessageBoxResultCancel, true, false, ""},
      {"prompt", platform::kMessageBoxResultOk, true, true, "default"},
      {"prompt", platform::kMessageBoxResultCancel, true, false, ""},
      {"beforeunload", platform::kMessageBoxResultCancel, false, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.choice));
    testing_support::MessageBoxRecorder boxes(c.choice);
    browser::JavaScriptDialog dialog;
    dialog.type = c.type;
    dialog.message = "消息";
    dialog.default_prompt = "default";
    const browser::DialogAnswer answer = AnswerPageDialog(dialog);
    EXPECT_EQ(answer.accept, c.accepted);
    EXPECT_EQ(answer.prompt_text, c.prompt_text);
    // Fatal, because the text check below reads the first box.
    ASSERT_EQ(boxes.boxes().size(), c.boxed ? 1u : 0u);
    if (c.boxed) {
      EXPECT_EQ(boxes.boxes()[0].text, "消息");
    }
  }
}

// Both sides must be positive, and side length and area are limited separately: 30000 x 30000 is
// 900,000,000 pixels. The last case has the largest int on both sides, whose product does not fit
// in 32 bits.
TEST(WholePagePicture, SizesBeyondAPictureAreRefused) {
  EXPECT_TRUE(FitsInPicture(1000, 3000));
  EXPECT_TRUE(FitsInPicture(1, 1));
  EXPECT_FALSE(FitsInPicture(0, 3000));
  EXPECT_FALSE(FitsInPicture(1000, -1));
  EXPECT_FALSE(FitsInPicture(1000, 200000));      // taller than a picture side
  EXPECT_FALSE(FitsInPicture(30000, 30000));      // too many pixels
  EXPECT_FALSE(FitsInPicture(2147483647, 2147483647));
}

TEST(WholePagePicture, BlankMeansNothingDrawnAnywhere) {
  // An odd width: rows are not a multiple of four bytes long.
  image::Bitmap picture(5, 3, image::PixelFormat::kRgba);
  EXPECT_TRUE(IsBlankPicture(picture));
  // Pixel 4 of row 2 starts at byte 16, so its alpha is byte 19. The colour bytes stay zero: a
  // single nonzero alpha is enough to count as drawn, and a scan that stopped short of the last
  // pixel would miss it.
  picture.row(2)[4 * 4 + 3] = 1;  // the alpha of the very last pixel
  EXPECT_FALSE(IsBlankPicture(picture));
  // A picture without pixels counts as blank too.
  EXPECT_TRUE(IsBlankPicture(image::Bitmap()));
}

}  // namespace
}  // namespace capture
