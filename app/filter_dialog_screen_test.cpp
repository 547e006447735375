// The request filter dialog on screen: boxes clicked as a user does, the
// record handed to the chart host afterwards.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/dialog_support.h"
#include "app/fixed_dialog_test_support.h"
#include "app/frame_filter.h"
#include "kit/on_screen/screen_fixture.h"

namespace {

using namespace DuiLib;

// Keeps a copy of each record it is handed (whose texts are borrowed for
// the call only).
class RecordingFilter : public app::ITabFilter {
 public:
  // Runs inside the click on "ok", while the record is still the dialog's own; copying here lets a
  // test look at it after the dialog has gone.
  int SetFilter(int, const TabFilterRecord* filter) override {
    copies.emplace_back(*filter);
    return 0;
  }
  // Refers into `copies`, which may move its elements when another record arrives, so use the
  // result before the next dialog runs.
  const TabFilterRecord& record(size_t i) const { return copies[i].record(); }
  std::vector<app::OwnedTabFilterRecord> copies;
};

// Opens the dialog, runs `act` once it is shown, then closes it when it is still open.
void OpenFilter(RecordingFilter& chart, const std::function<void(app::FixedWindow&)>& act,
                const char* shot = nullptr) {
  app::CFrameFilter dialog(&chart);
  // Set up before the modal loop starts, because RunFixedDialog returns only once the dialog has
  // closed; the first function holds the action back until the window shows.
  kit_screen::When([&] { return dialog.IsWindowVisible(); },
                   [&] {
                     // Taken before `act`, so the picture shows the state the dialog opened with,
                     // not the result of the clicks.
                     if (shot != nullptr) {
                       kit_screen::Settle();
                       kit_screen::KeepScreenshot(dialog.GetWindowRect(), shot);
                     }
                     act(dialog);
                     // An action that clicks neither "ok" nor "cancel" would otherwise leave the
                     // modal loop running and the test hanging.
                     dialog.Close(kit_screen::kGuardClose);
                   });
  app::RunFixedDialog(dialog, 0);
}

using app_testing::DialogControl;

void Click(app::FixedWindow& d, std::string_view name) { EXPECT_TRUE(DialogControl(d, name)->Activate()) << name; }
// The name must be that of a check box, as the result of GetInterface is used directly.
bool Ticked(app::FixedWindow& d, std::string_view name) {
  return static_cast<CCheckBoxUI*>(DialogControl(d, name)->GetInterface("CheckBox"))->GetCheck();
}
bool Enabled(app::FixedWindow& d, std::string_view name) { return DialogControl(d, name)->IsEnabled(); }

TEST(FilterDialog, OkHandsTheTickedKindsCodesAndTextsToTheChartsAndTheyShowAgainOnReopening) {
  RecordingFilter chart;
  OpenFilter(chart, [](app::FixedWindow& d) {
    EXPECT_FALSE(Enabled(d, "element_type"));  // everything waits for the master switch
    // The clicks go from the outside in: the master switch enables the section boxes, and a
    // section box enables the options below it.
    Click(d, "enable_filter");
    Click(d, "element_type");
    // Clicked before element2 on purpose of order: the list below still reads "js" then "image",
    // since the entries are gathered by box index and not by click.
    Click(d, "element3");
    Click(d, "element2");
    Click(d, "response_code");
    Click(d, "responsecode4");
    Click(d, "url_include");
    DialogControl(d, "url_text")->SetText("static");
    // Its section "ns_include" was never ticked, so the master switch alone does not open the
    // edit.
    EXPECT_FALSE(Enabled(d, "ns_text"));
    Click(d, "ok");
  });
  // Stops the test here on a wrong count, because the next line indexes the first copy.
  ASSERT_EQ(chart.copies.size(), 1u);
  const TabFilterRecord& sent = chart.record(0);
  EXPECT_EQ(sent.element_type.on, 1);
  // The last entry has its line end too; the include text further down is stored as typed, without
  // one.
  EXPECT_STREQ(sent.element_type.text, "js\r\nimage\r\n");
  EXPECT_EQ(sent.response_code.on, 1);
  EXPECT_STREQ(sent.response_code.text, "302\r\n");
  EXPECT_EQ(sent.url_include.on, 1);
  EXPECT_STREQ(sent.url_include.text, "static");
  EXPECT_EQ(sent.ns_include.on, 0);
  EXPECT_EQ(app::ProcessFilterEnabled(), 1);

  // Reopened: the same boxes, a code only as a whole entry ("30" is no
  // entry of "302"), the stored text in its edit; then the kinds switched off.
  OpenFilter(chart, [](app::FixedWindow& d) {
    EXPECT_TRUE(Ticked(d, "element2"));
    EXPECT_TRUE(Ticked(d, "element3"));
    EXPECT_FALSE(Ticked(d, "element0"));
    EXPECT_TRUE(Ticked(d, "responsecode4"));
    EXPECT_FALSE(Ticked(d, "responsecode3"));
    EXPECT_EQ(DialogControl(d, "url_text")->GetText(), "static");
    Click(d, "element_type");
    EXPECT_FALSE(Enabled(d, "element2"));
    Click(d, "ok");
  }, "dialog-filter.png");
  ASSERT_EQ(chart.copies.size(), 2u);
  // With its section off the list is not gathered again, so the flag drops to 0 while the earlier
  // entries stay for the next opening.
  EXPECT_EQ(chart.record(1).element_type.on, 0);
  EXPECT_STREQ(chart.record(1).element_type.text, "js\r\nimage\r\n");
  EXPECT_STREQ(chart.record(1).url_include.text, "static");

  OpenFilter(chart, [](app::FixedWindow& d) {
    // Ticks are loaded from the stored list whether or not the section is on; only the enabling
    // follows the section.
    EXPECT_TRUE(Ticked(d, "element2"));
    EXPECT_FALSE(Enabled(d, "element2"));
    Click(d, "enable_filter");  // off
    Click(d, "ok");
  });
  ASSERT_EQ(chart.copies.size(), 3u);
  const TabFilterRecord& off = chart.record(2);
  // The section boxes for codes and URL are still ticked at "ok", yet the master switch being off
  // forces each flag to 0 and leaves the texts alone.
  for (TabFilterPair TabFilterRecord::*pair : app::kTabFilterPairs) EXPECT_EQ((off.*pair).on, 0);
  EXPECT_STREQ(off.response_code.text, "302\r\n");
  EXPECT_EQ(app::ProcessFilterEnabled(), 0);
}

// A text as long as its edit takes, in characters of three bytes each, and
// one that ends in a character of four, reach the charts whole.
TEST(FilterDialog, IncludeTextsAsLongAsTheirEditTakesReachTheChartsWhole) {
  // 1019 characters of three bytes make 3057 bytes, so a limit counted in bytes and one counted in
  // characters come apart here.
  const std::string edit_full = [] {
    std::string text;
    for (int i = 0; i < 1019; ++i) text += "图";
    return text;
  }();
  // The second text is 1018 + 4 = 1022 bytes; losing even its last byte would leave a broken
  // character.
  for (const std::string& typed : {edit_full, std::string(1018, 'h') + "😀"}) {
    RecordingFilter chart;
    OpenFilter(chart, [&](app::FixedWindow& d) {
      Click(d, "enable_filter");
      Click(d, "request_header_include");
      DialogControl(d, "request_header_text")->SetText(typed);
      // Separates a text cut by the edit itself from one cut later on its way to the chart.
      EXPECT_EQ(DialogControl(d, "request_header_text")->GetText(), typed) << "the edit takes it";
      Click(d, "ok");
    });
    ASSERT_EQ(chart.copies.size(), 1u);
    EXPECT_EQ(chart.record(0).request_header_include.length, typed.size());
    // Pair 3 is the request header text: element kinds are 0, response codes 1, the URL text 2.
    EXPECT_EQ(chart.copies[0].text(3), typed);
    // Reopened, the edit shows it whole too.
    OpenFilter(chart, [&](app::FixedWindow& d) {
      EXPECT_EQ(DialogControl(d, "request_header_text")->GetText(), typed);
      // Applying with the master switch off clears the section flags as well, so the next round
      // starts with both boxes unticked and its clicks tick them.
      Click(d, "enable_filter");  // off
      Click(d, "ok");
    });
  }
  app::ProcessFilterEnabled() = 0;
}

TEST(FilterDialog, TheMasterSwitchEnablesTheSectionSwitchesOnlyAndResetAppliesEveryRule) {
  RecordingFilter chart;
  // The dialog reads this process-wide state when it opens, so the flags must be set before
  // OpenFilter.
  app::ProcessFilterEnabled() = 1;
  app::ProcessFilterRecord().record().element_type.on = 1;
  app::ProcessFilterRecord().record().url_include.on = 1;
  OpenFilter(chart, [](app::FixedWindow& d) {
    // Two kind boxes and one edit, all belonging to the two sections switched on above.
    const char* held[] = {"element0", "element10", "url_text"};
    for (const char* name : held) EXPECT_TRUE(Enabled(d, name)) << name;
    EXPECT_FALSE(Enabled(d, "responsecode0"));
    Click(d, "enable_filter");  // off
    kit_screen::Settle();
    kit_screen::KeepScreenshot(d.GetWindowRect(), "dialog-filter-switched-off.png");
    EXPECT_FALSE(Enabled(d, "element_type"));
    EXPECT_FALSE(Enabled(d, "ns_include"));
    // Only the section boxes went grey; what they had enabled keeps its state while the master
    // switch is off.
    for (const char* name : held) EXPECT_TRUE(Enabled(d, name)) << name;
    Click(d, "enable_filter");  // on again
    EXPECT_TRUE(Enabled(d, "element_type"));
    // A section switch reaches its own controls only: the URL edit closes and the kind boxes stay
    // open.
    Click(d, "url_include");  // off
    EXPECT_FALSE(Enabled(d, "url_text"));
    EXPECT_TRUE(Enabled(d, "element0"));
    // Unlike a click on the master switch, reset runs the section rules too, so the held controls
    // are disabled as well.
    Click(d, "reset");
    for (const char* name : held) EXPECT_FALSE(Enabled(d, name)) << name;
    Click(d, "cancel");
  });
  EXPECT_TRUE(chart.copies.empty());
  // The state outlives the dialog and the test, so it is put back for the tests that follow.
  app::ProcessFilterEnabled() = 0;
  app::ProcessFilterRecord().record().element_type.on = 0;
  app::ProcessFilterRecord().record().url_include.on = 0;
}

TEST(FilterDialog, ResetUnticksAndDisablesEverythingButAppliesNothing) {
  RecordingFilter chart;
  app::ProcessFilterEnabled() = 1;
  app::ProcessFilterRecord().record().response_code.on = 1;
  OpenFilter(chart, [](app::FixedWindow& d) {
    EXPECT_TRUE(Enabled(d, "responsecode0"));
    Click(d, "reset");
    EXPECT_FALSE(Ticked(d, "enable_filter"));
    // No rule disables the master switch; otherwise the filter could not be switched on again
    // after a reset.
    EXPECT_TRUE(Enabled(d, "enable_filter"));
    EXPECT_FALSE(Ticked(d, "response_code"));
    EXPECT_FALSE(Enabled(d, "response_code"));
    EXPECT_FALSE(Enabled(d, "responsecode0"));
    Click(d, "cancel");
  });
  EXPECT_TRUE(chart.copies.empty());
  // Reset changed the boxes only and "cancel" writes nothing back, so the flag set before opening
  // is still 1.
  EXPECT_EQ(app::ProcessFilterRecord().record().response_code.on, 1);
}

}  // namespace
