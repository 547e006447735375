// The request filter dialog on screen: boxes clicked as a user does, the
// record handed to the chart host afterwards.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/dialog_support.h"
#include "app/frame_filter.h"
#include "kit/on_screen/screen_fixture.h"

namespace {

using namespace DuiLib;

class RecordingFilter : public app::ITabFilter {
 public:
  int SetFilter(int, const TabFilterRecord* filter) override {
    records.push_back(*filter);
    return 0;
  }
  std::vector<TabFilterRecord> records;
};

// Opens the dialog, runs `act` once it is shown, then closes it when it is still open.
void OpenFilter(RecordingFilter& chart, const std::function<void(app::FixedWindow&)>& act,
                const char* shot = nullptr) {
  app::CFrameFilter dialog(&chart);
  kit_screen::When([&] { return dialog.IsWindowVisible(); },
                   [&] {
                     if (shot != nullptr) {
                       kit_screen::Settle();
                       kit_screen::KeepScreenshot(dialog.GetWindowRect(), shot);
                     }
                     act(dialog);
                     dialog.Close(kit_screen::kGuardClose);
                   });
  app::RunFixedDialog(dialog, 0);
}

CControlUI* Control(app::FixedWindow& d, std::string_view name) {
  CControlUI* control = d.GetPaintManager().FindControl(name);
  EXPECT_NE(control, nullptr) << name;
  return control;
}
void Click(app::FixedWindow& d, std::string_view name) { EXPECT_TRUE(Control(d, name)->Activate()) << name; }
bool Ticked(app::FixedWindow& d, std::string_view name) {
  return static_cast<CCheckBoxUI*>(Control(d, name)->GetInterface("CheckBox"))->GetCheck();
}
bool Enabled(app::FixedWindow& d, std::string_view name) { return Control(d, name)->IsEnabled(); }

TEST(FilterDialog, OkHandsTheTickedKindsCodesAndTextsToTheChartsAndTheyShowAgainOnReopening) {
  RecordingFilter chart;
  OpenFilter(chart, [](app::FixedWindow& d) {
    EXPECT_FALSE(Enabled(d, "element_type"));  // everything waits for the master switch
    Click(d, "enable_filter");
    Click(d, "element_type");
    Click(d, "element3");
    Click(d, "element2");
    Click(d, "response_code");
    Click(d, "responsecode4");
    Click(d, "url_include");
    Control(d, "url_text")->SetText("static");
    EXPECT_FALSE(Enabled(d, "ns_text"));
    Click(d, "ok");
  });
  ASSERT_EQ(chart.records.size(), 1u);
  const TabFilterRecord& sent = chart.records[0];
  EXPECT_EQ(sent.element_type.on, 1);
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
    EXPECT_EQ(Control(d, "url_text")->GetText(), "static");
    Click(d, "element_type");
    EXPECT_FALSE(Enabled(d, "element2"));
    Click(d, "ok");
  }, "dialog-filter.png");
  ASSERT_EQ(chart.records.size(), 2u);
  EXPECT_EQ(chart.records[1].element_type.on, 0);
  EXPECT_STREQ(chart.records[1].element_type.text, "js\r\nimage\r\n");
  EXPECT_STREQ(chart.records[1].url_include.text, "static");

  OpenFilter(chart, [](app::FixedWindow& d) {
    EXPECT_TRUE(Ticked(d, "element2"));
    EXPECT_FALSE(Enabled(d, "element2"));
    Click(d, "enable_filter");  // off
    Click(d, "ok");
  });
  ASSERT_EQ(chart.records.size(), 3u);
  const TabFilterRecord& off = chart.records[2];
  for (const TabFilterPair* pair = &off.element_type; pair <= &off.ns_include; ++pair) EXPECT_EQ(pair->on, 0);
  EXPECT_STREQ(off.response_code.text, "302\r\n");
  EXPECT_EQ(app::ProcessFilterEnabled(), 0);
}

TEST(FilterDialog, TheMasterSwitchEnablesTheSectionSwitchesOnlyAndResetAppliesEveryRule) {
  RecordingFilter chart;
  app::ProcessFilterEnabled() = 1;
  app::ProcessFilterRecord().element_type.on = 1;
  app::ProcessFilterRecord().url_include.on = 1;
  OpenFilter(chart, [](app::FixedWindow& d) {
    const char* held[] = {"element0", "element10", "url_text"};
    for (const char* name : held) EXPECT_TRUE(Enabled(d, name)) << name;
    EXPECT_FALSE(Enabled(d, "responsecode0"));
    Click(d, "enable_filter");  // off
    kit_screen::Settle();
    kit_screen::KeepScreenshot(d.GetWindowRect(), "dialog-filter-switched-off.png");
    EXPECT_FALSE(Enabled(d, "element_type"));
    EXPECT_FALSE(Enabled(d, "ns_include"));
    for (const char* name : held) EXPECT_TRUE(Enabled(d, name)) << name;
    Click(d, "enable_filter");  // on again
    EXPECT_TRUE(Enabled(d, "element_type"));
    Click(d, "url_include");  // off
    EXPECT_FALSE(Enabled(d, "url_text"));
    EXPECT_TRUE(Enabled(d, "element0"));
    Click(d, "reset");
    for (const char* name : held) EXPECT_FALSE(Enabled(d, name)) << name;
    Click(d, "cancel");
  });
  EXPECT_TRUE(chart.records.empty());
  app::ProcessFilterEnabled() = 0;
  app::ProcessFilterRecord().element_type.on = 0;
  app::ProcessFilterRecord().url_include.on = 0;
}

TEST(FilterDialog, ResetUnticksAndDisablesEverythingButAppliesNothing) {
  RecordingFilter chart;
  app::ProcessFilterEnabled() = 1;
  app::ProcessFilterRecord().response_code.on = 1;
  OpenFilter(chart, [](app::FixedWindow& d) {
    EXPECT_TRUE(Enabled(d, "responsecode0"));
    Click(d, "reset");
    EXPECT_FALSE(Ticked(d, "enable_filter"));
    EXPECT_TRUE(Enabled(d, "enable_filter"));
    EXPECT_FALSE(Ticked(d, "response_code"));
    EXPECT_FALSE(Enabled(d, "response_code"));
    EXPECT_FALSE(Enabled(d, "responsecode0"));
    Click(d, "cancel");
  });
  EXPECT_TRUE(chart.records.empty());
  EXPECT_EQ(app::ProcessFilterRecord().response_code.on, 1);
}

}  // namespace
