/*
 * Runs the chart host over recording plug-ins and compares the journal of calls each one received
 * with the list expected. Deliveries happen on the output thread, so a test posts, then waits for
 * a page end or a known entry, or resets the host, before it reads what that thread did. The
 * fixtures build on each other: Host owns the hub and the manager, ChartTabs adds a window with
 * the tab strip, and Milestones adds a shown page whose pictures are delivered. Loading comes
 * before tab building, and stopping the output thread comes before unloading.
 */
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <thread>
#include <memory>
#include <string>
#include <vector>

#include "app/chart_manager.h"
#include "app/chart_testing/chart_host_test_support.h"
#include "app/control_test_support.h"
#include "app/fake_main_window.h"
#include "app/tab_control_ui.h"
#include "app/tab_title_item_ui.h"
#include "capture/data_control_center.h"
#include "platform/image/image.h"

// These have C linkage, so the record layouts seen by C code can be compared with those this C++
// file sees.
extern "C" size_t CSizeOfFilterRecord();
extern "C" size_t COffsetOfNsText();
extern "C" size_t CSizeOfElement();
extern "C" size_t CSizeOfBitmap();
extern "C" void CWriteNsText(TabFilterRecord* record, const char* text);

namespace {

using app::ChartManager;
using chart_testing::AllPluginNames;
using chart_testing::ChartHostTest;
using chart_testing::Journal;
using chart_testing::MakePluginFolder;
using chart_testing::PluginFolderOptions;
using Calls = std::vector<std::string>;

// A host over a plug-in folder, its plug-ins unloaded at the end so that
// the next test loads them afresh.
class Host : public ChartHostTest {
 protected:
  // Some tests make both calls themselves, so a second round on an already emptied host has to be
  // harmless. Members of derived fixtures, the tab window included, are destroyed before this body
  // runs, so stopping and unloading must not depend on the strip.
  ~Host() override {
    manager.StopOutputThread();
    manager.UnloadChartPlugins();
  }
  void Load(const PluginFolderOptions& options = {}) { manager.LoadChartPlugins(MakePluginFolder(options)); }
  // Ends the page and waits until every plug-in with a tab has seen it, so
  // that what was posted before has been delivered.
  void Settle(const std::vector<std::string>& names = {"Scorecard"}) {
    // The counts are taken before the post. Taken afterwards, they could already include the new
    // page end, and the wait would then be for one that never comes. With one earlier page end,
    // for instance, the wait is for the second.
    std::vector<size_t> ends;
    for (const std::string& name : names) ends.push_back(Count(name, "TabPageEnd"));
    manager.PostChartEvent(app::ChartEvent::PageEnd());
    // Each plug-in is waited for by itself, because the output thread reaches them one after
    // another. A failed assertion leaves only this helper; the calling test goes on.
    for (size_t i = 0; i < names.size(); ++i) ASSERT_TRUE(Journal().WaitFor(names[i], "TabPageEnd", ends[i] + 1));
  }
  // Compares whole entries, so a call that is recorded with arguments is counted only when they
  // are part of the text.
  static size_t Count(const std::string& plugin, const std::string& call) {
    const Calls calls = Journal().Calls(plugin);
    return static_cast<size_t>(std::count(calls.begin(), calls.end(), call));
  }
  // The calls of a plug-in from the first one starting with `from`.
  static Calls CallsFrom(const std::string& plugin, const std::string& from) {
    Calls calls = Journal().Calls(plugin);
    for (size_t i = 0; i < calls.size(); ++i) {
      // rfind with position 0 can match only at the start, which makes it a prefix test. Without a
      // match the result is an empty list.
      if (calls[i].rfind(from, 0) == 0) return Calls(calls.begin() + static_cast<long>(i), calls.end());
    }
    return {};
  }

  // Declared before the manager, which borrows it: members are destroyed in reverse order, so the
  // hub outlives the host.
  capture::DataControlCenter hub;
  ChartManager manager{&hub};
};

// Leaves every other field zero and only borrows the url, which must live until the post returns.
// A null url is allowed.
_HttpHookElementA Element(int id, char* url) {
  _HttpHookElementA element{};
  element.id = id;
  element.url = url;
  return element;
}

TEST_F(Host, LoadsThePluginsInTheirFixedOrderSkippingMissingOnes) {
  // The names are deliberately out of order, so the expected order can come only from
  // kPluginFiles, where these five stand at positions 0, 1, 4, 6 and 8.
  Load({.names = {"Snapgraph", "Itemgraph", "Scorecard", "Kindsplit", "Linkcascade"}});
  Calls loaded;
  for (const auto& record : manager.plugins()) loaded.push_back(record->file_name);
  EXPECT_EQ(loaded, (Calls{"Scorecard.so", "Itemgraph.so", "Linkcascade.so", "Kindsplit.so", "Snapgraph.so"}));
  EXPECT_EQ(Journal().All(), (Calls{"Scorecard:TabInit", "Itemgraph:TabInit", "Linkcascade:TabInit",
                                    "Kindsplit:TabInit", "Snapgraph:TabInit"}));
  // Every export is bound.
  const app::ChartPluginRecord& record = *manager.plugins()[0];
  EXPECT_TRUE(record.TabSave && record.TabLoad && record.SetLxrData && record.TabSetFilter && record.TabRelease);
}

TEST_F(Host, WithNoPluginsPostsQueueAndDrainAndCloseCompletes) {
  Load({.names = {}});
  EXPECT_TRUE(manager.plugins().empty());
  char url[] = "http://127.0.0.1/";
  _HttpHookElementA element = Element(1, url);
  // No output thread runs before the first reset, so this element and the first screen wait in the
  // queue until ResetOutput drains it.
  manager.OutputElement(&element);
  manager.OutputFirstScreen(5);
  manager.ResetOutput();
  manager.OutputStartRender(3);
  manager.ResetOutput();
  manager.StopOutputThread();
  manager.UnloadChartPlugins();
  EXPECT_FALSE(manager.HasOutputThread());
}

class ChartTabs : public Host {
 protected:
  static void SetUpTestSuite() { app_testing::UseProgramSkin(); }
  ChartTabs()
      : window(R"(<Window><VerticalLayout><TabChart name="UserChart"><HorizontalLayout name="ChartTitle" height="28"/>
               <CustomTabLayout name="ChartSet"/></TabChart></VerticalLayout></Window>)",
               1200, 400) {
    // The names must match those in the window description above. AddChartTabs puts its titles and
    // pages into these two layouts, so they are bound before any test builds tabs.
    strip()->BindTabParts({.titles = "ChartTitle", .pages = "ChartSet"});
  }
  app::TabChartUI* strip() { return window.Find<app::TabChartUI>("UserChart"); }
  app::ChartTitleItemUI* Title(int index) {
    return dynamic_cast<app::ChartTitleItemUI*>(strip()->GetTitles()->GetItemAt(index));
  }

  app_testing::FakeMainWindow main_window;
  app_testing::ControlWindow window;
};

TEST_F(ChartTabs, AreBuiltOnceInLoadOrderWithIdsFrom3500) {
  // Hostsplit stands at position 5 and makes no tab here, so the ids after it move up by one:
  // Kindsplit, at position 6, gets 3505 and Snapgraph, at position 8, gets 3507.
  Load({.hostsplit_without_tab = true});
  manager.AddChartTabs(strip(), nullptr);
  // The second call must change nothing. A rebuild would show up as doubled titles and as a second
  // CreateTabInterface in the journals below.
  manager.AddChartTabs(strip(), nullptr);
  window.manager.UpdateLayout();

  Calls titles;
  for (int i = 0; i < strip()->GetCount(); ++i) titles.push_back(Title(i)->GetText());
  EXPECT_EQ(titles, (Calls{"Scorecard", "Itemgraph", "Verdictgraph", "Linkcascadegap", "Linkcascade", "Kindsplit",
                           "Resolvegraph", "Snapgraph"}));
  EXPECT_EQ(Title(0)->GetChartIcon()->GetBkImage(), "file='default_icon.png'");
  EXPECT_TRUE(Title(0)->GetTitleOption()->IsSelected());
  EXPECT_EQ(strip()->GetPageLayout()->GetCurSel(), 0);

  // Ids count only the plug-ins that make a tab; each is built once.
  EXPECT_EQ(Journal().Calls("Linkcascade"),
            (Calls{"TabInit", "GetMyTabTip", "GetMyTabIcon", "CreateTabInterface 3504", "TabReset", "TabSetIScore"}));
  // Entry 3 follows TabInit, GetMyTabTip and GetMyTabIcon.
  EXPECT_EQ(Journal().Calls("Kindsplit")[3], "CreateTabInterface 3505");
  EXPECT_EQ(Journal().Calls("Snapgraph")[3], "CreateTabInterface 3507");
  // Without a tab: neither reset nor score relay at building, but resets
  // and filters later.
  EXPECT_EQ(Journal().Calls("Hostsplit"), (Calls{"TabInit", "GetMyTabTip", "GetMyTabIcon"}));
  manager.ResetOutput();
  TabFilterRecord filter{};
  manager.SetFilter(0, &filter);
  // The entry ends in two spaces because both filter texts are empty: one space stands before the
  // url text and one between it and the ns text.
  ASSERT_TRUE(Journal().WaitFor("Hostsplit", "TabSetFilter 0 0  "));
  EXPECT_EQ(Journal().Calls("Hostsplit").back(), "TabSetFilter 0 0  ");
  EXPECT_EQ(Journal().Calls("Hostsplit")[3], "TabReset");
}

TEST_F(ChartTabs, TipsAndIconsAreCutInsideTheirBuffers) {
  // The plug-in fills both buffers to the last byte, ending in half a
  // character: the title keeps the whole characters before it.
  Load({.names = {"Itemgraph"}});
  // The mode has to be set before the tabs are built, since the tip and icon are fetched during
  // AddChartTabs.
  Journal().SetMode("Itemgraph", "longtexts");
  manager.AddChartTabs(strip(), nullptr);
  window.manager.UpdateLayout();
  ASSERT_EQ(strip()->GetCount(), 1);
  EXPECT_EQ(Title(0)->GetText(), std::string(CHART_TAB_TIP_SIZE - 2, 'x'));
  EXPECT_EQ(Title(0)->GetChartIcon()->GetBkImage(), std::string(CHART_TAB_ICON_SIZE - 2, 'x'));
}

TEST_F(ChartTabs, AClosingHostResetsEndsReleasesAndUnloadsEachPlugin) {
  Load();
  manager.AddChartTabs(strip(), nullptr);
  manager.ResetOutput();
  char url[] = "http://127.0.0.1/a.js";
  _HttpHookElementA element = Element(1, url);
  manager.OutputElement(&element);
  // Snapgraph is last in load order, so once it has the element the other plug-ins have had it
  // too, and no late entry can land in the journal after it is cleared.
  ASSERT_TRUE(Journal().WaitFor("Snapgraph", "TabElement 1 http://127.0.0.1/a.js"));
  Journal().Clear();

  manager.ResetOutput();
  manager.StopOutputThread();
  manager.UnloadChartPlugins();
  for (const std::string& name : AllPluginNames()) {
    // TabReset comes from ResetOutput, TabPageEnd from StopOutputThread, and the last two from
    // UnloadChartPlugins. A plug-in must see its page end before it is released.
    EXPECT_EQ(Journal().Calls(name), (Calls{"TabReset", "TabPageEnd", "TabRelease", "unload"})) << name;
  }
  EXPECT_TRUE(manager.plugins().empty());
}

TEST_F(ChartTabs, ElementsReachEveryTabAsCopiesAndAThrowingPluginEndsOnlyThatElement) {
  Load();
  manager.AddChartTabs(strip(), nullptr);
  manager.ResetOutput();
  // Itemgraph is second in load order: Scorecard gets the element before the exception, and the
  // plug-ins after Itemgraph do not get it at all.
  Journal().SetMode("Itemgraph", "throw");
  {
    std::string url = "http://127.0.0.1/first";
    _HttpHookElementA element = Element(1, url.data());
    manager.OutputElement(&element);
    url.assign(url.size(), '#');  // the poster reuses its buffer at once
  }
  // Every plug-in has had this page end before the next one is counted.
  Settle(AllPluginNames());
  // The mode may change only after the wait above; earlier, the output thread might not yet have
  // delivered the first element, and nothing would throw.
  Journal().SetMode("Itemgraph", "");
  _HttpHookElementA without_texts = Element(2, nullptr);
  manager.OutputElement(&without_texts);
  Settle(AllPluginNames());
  EXPECT_EQ(CallsFrom("Scorecard", "TabElement"),
            (Calls{"TabElement 1 http://127.0.0.1/first", "TabPageEnd", "TabElement 2 (null)", "TabPageEnd"}));
  EXPECT_EQ(CallsFrom("Itemgraph", "TabElement"),
            (Calls{"TabElement 1 http://127.0.0.1/first", "TabPageEnd", "TabElement 2 (null)", "TabPageEnd"}));
  // Element 1 is missing here, yet element 2 arrives, so the output thread outlived the exception.
  EXPECT_EQ(CallsFrom("Snapgraph", "TabElement"), (Calls{"TabElement 2 (null)", "TabPageEnd"}));
}

TEST_F(ChartTabs, FiltersReachEveryPluginWithTheirLongTexts) {
  Load();
  manager.AddChartTabs(strip(), nullptr);
  // Building tabs starts no output thread, and this test makes no reset, so the filter itself has
  // to start one.
  EXPECT_FALSE(manager.HasOutputThread());
  auto filter = std::make_unique<TabFilterRecord>();
  *filter = {};
  filter->url_include.on = 1;
  std::string long_text = "a text far longer than fifteen characters and than a buffer of a kilobyte: ";
  while (long_text.size() < 3000) long_text += "图";
  TabFilterSetText(&filter->url_include, long_text.c_str());
  TabFilterSetText(&filter->ns_include, "ns");
  // The expected text is kept apart, because the original is overwritten right after the post.
  const std::string sent = long_text;
  manager.SetFilter(0, filter.get());
  // The record goes away before delivery is known to have happened, so the host needs a copy of
  // both the record and the texts it points to.
  filter.reset();
  std::fill(long_text.begin(), long_text.end(), '#');  // the poster reuses its text at once
  // The first filter starts the output thread.
  for (const std::string& name : AllPluginNames()) {
    ASSERT_TRUE(Journal().WaitFor(name, "TabSetFilter 0 1 " + sent + " ns")) << name;
  }
}

TEST(ChartPluginInterface, CAndCppAgreeOnTheRecords) {
  EXPECT_EQ(CSizeOfFilterRecord(), sizeof(TabFilterRecord));
  // Equal sizes alone would not reveal fields that changed places, so the offset of a nested field
  // is compared as well.
  EXPECT_EQ(COffsetOfNsText(), offsetof(TabFilterRecord, ns_include.text));
  EXPECT_EQ(CSizeOfElement(), sizeof(_HttpHookElementA));
  EXPECT_EQ(CSizeOfBitmap(), sizeof(ChartBitmap));
  auto record = std::make_unique<TabFilterRecord>();
  CWriteNsText(record.get(), "written in C");
  // The record starts out zeroed, so this 1 was written by the C code together with the text.
  EXPECT_EQ(record->ns_include.on, 1);
  EXPECT_STREQ(record->ns_include.text, "written in C");
}

TEST(OwnedTabFilterRecord, KeepsItsOwnWholeTextsAndCopiesThem) {
  const std::string long_text = std::string(5000, 'a') + "图";
  TabFilterRecord borrowed{};  // null texts
  borrowed.url_include.on = 1;
  TabFilterSetText(&borrowed.url_include, long_text.c_str());
  app::OwnedTabFilterRecord owned(borrowed);
  EXPECT_EQ(owned.record().url_include.on, 1);
  // Index 2 is the url_include text. It is 5003 bytes long: 5000 letters and one character of
  // three bytes in UTF-8.
  EXPECT_EQ(owned.text(2), long_text);
  EXPECT_EQ(owned.record().url_include.length, long_text.size());
  EXPECT_STREQ(owned.record().ns_include.text, "") << "a null text is taken as empty";

  // The record holds pointers to its texts, so a copy must point to its own storage. If it shared
  // the source's, the SetText below would change the copy too.
  app::OwnedTabFilterRecord copy = owned;
  owned.SetText(2, "changed");
  EXPECT_EQ(std::string(copy.record().url_include.text, copy.record().url_include.length), long_text);
  EXPECT_STREQ(owned.record().url_include.text, "changed");
  EXPECT_EQ(owned.record().url_include.length, 7u);
}

TEST_F(ChartTabs, ScoresAreRelayedToEveryPluginOnTheReportingThread) {
  Load({.hostsplit_without_tab = true});
  manager.AddChartTabs(strip(), nullptr);
  manager.ResetOutput();
  // In this mode Verdictgraph reports the id of the element it receives as a score, from inside
  // its TabElement call. The relay therefore enters plug-ins, Verdictgraph itself included, while
  // a delivery is still in progress.
  Journal().SetMode("Verdictgraph", "score");
  _HttpHookElementA element = Element(87, nullptr);
  manager.OutputElement(&element);
  // Hostsplit is left out because it has no tab and gets no page end; waiting for it would fail.
  Settle({"Scorecard", "Verdictgraph", "Snapgraph"});
  std::vector<std::string> order;
  std::thread::id reporter;
  for (const auto& entry : Journal().Entries()) {
    // The element entry comes before the scores it causes, so the reporting thread is known by the
    // time the first score is compared with it.
    if (entry.call == "TabElement 87 (null)" && entry.plugin == "Verdictgraph") reporter = entry.thread;
    if (entry.call == "TabSetScore 87") {
      order.push_back(entry.plugin);
      EXPECT_EQ(entry.thread, reporter);
    }
  }
  // Every plug-in, the reporter and the one without a tab included.
  EXPECT_EQ(order, AllPluginNames());
  EXPECT_EQ(manager.SetScore(3), 0);
  // No wait is needed: SetScore calls the plug-ins on this thread before it returns.
  EXPECT_EQ(Journal().Calls("Hostsplit").back(), "TabSetScore 3");
}

TEST_F(Host, TheOutputThreadLeavesTheProgramsCrashHandlingAlone) {
  struct sigaction before {};
  struct sigaction installed {};
  // Signal handlers belong to the whole process, so a handler set by the output thread would
  // replace this one and show in the comparison at the end.
  installed.sa_handler = [](int) {};
  sigemptyset(&installed.sa_mask);
  ASSERT_EQ(sigaction(SIGSEGV, &installed, &before), 0);
  const std::terminate_handler terminate_before = std::get_terminate();
  Load();
  manager.ResetOutput();
  manager.PostChartEvent(app::ChartEvent::PageEnd());
  // The second reset waits for the first output thread to end, so the check covers a thread's
  // whole life: start, one event and exit.
  manager.ResetOutput();
  struct sigaction after {};
  // One call both restores the previous handler and reads the one that was in force.
  sigaction(SIGSEGV, &before, &after);
  EXPECT_EQ(after.sa_handler, installed.sa_handler);
  EXPECT_EQ(std::get_terminate(), terminate_before);
}

// Milestones: the pictures of the shown page reach the plug-ins that take
// them, with the milestones they fill in.
class Milestones : public ChartTabs {
 protected:
  Milestones() {
    Load({.names = {"Scorecard", "Itemgraph"}});
    manager.AddChartTabs(strip(), nullptr);
    auto item = std::make_shared<capture::DataItem>();
    page = std::make_shared<capture::PageElement2>();
    // The tests post times one or more milliseconds off these, such as 341 for 340. The journal
    // then shows which number was used: picture captions carry the page's stored time, while the
    // milestone call carries the posted one.
    page->start_render = 120;
    page->first_screen = 340;
    page->document_complete = 900;
    item->pages.push_back(page);
    item->current_page = 0;
    hub.AppendDataItem(item);
    std::lock_guard lock(hub.lock());
    hub.set_shown_index(0);
  }
  // A picture file and an entry of the kind for it; with_thumbnail adds
  // the thumbnail at once, without leaves it to the host.
  std::string AddPicture(int kind, bool with_thumbnail) {
    image::Bitmap picture(400, 300, image::PixelFormat::kRgb);
    // The kind is part of the file name, so pictures of different kinds on one page do not
    // overwrite each other.
    const std::string path = (platform::PrivateTempFolder() / ("m" + std::to_string(kind) + ".jpg")).string();
    EXPECT_TRUE(image::SaveJpegFile(path, picture, 80));
    if (with_thumbnail)
      capture::AddScreenshotFromBitmap(page->screenshots, path, kind, picture);
    else
      capture::AddScreenshotFromFile(page->screenshots, kind, path);
    return path;
  }
  // An entry that exists but has no picture is a different case from no entry at all: the host can
  // fill the first from a later milestone.
  void AddEntryWithoutPicture(int kind) {
    capture::ScreenshotEntry entry;
    entry.kind = kind;
    page->screenshots.Append(entry);
  }
  // The milestone calls a plug-in received, once all posted is delivered.
  Calls Delivered(const std::string& plugin) {
    // Settling adds a page end on every call, but page ends are filtered out below, so this can be
    // called repeatedly. The result covers everything since loading, as the journal is not
    // cleared.
    Settle({"Scorecard", "Itemgraph"});
    Calls milestones;
    for (const std::string& call : Journal().Calls(plugin)) {
      for (const char* prefix : {"SetLxrData", "TabStartRender", "TabFirstScreen", "TabDocumentComplete"}) {
        if (call.rfind(prefix, 0) == 0) milestones.push_back(call);
      }
    }
    return milestones;
  }

  std::shared_ptr<capture::PageElement2> page;
};

TEST_F(Milestones, AFirstScreenFillsAndDeliversAPicturelessStartRenderFirstOnce) {
  AddEntryWithoutPicture(capture::kStartRenderPoint);
  const std::string path = AddPicture(capture::kFirstScreenPoint, true);
  manager.ResetOutput();
  // The first post gives the empty start-render entry the first-screen picture and delivers that
  // milestone with its stored 120 ms, then delivers its own. By the second post the entry is
  // filled, so only the first screen is repeated.
  manager.OutputFirstScreen(341);
  manager.OutputFirstScreen(342);
  EXPECT_EQ(Delivered("Itemgraph"), (Calls{"SetLxrData 320x180 开始渲染：120 ms " + path, "TabStartRender 120",
                                           "SetLxrData 320x180 首屏截图：340 ms " + path, "TabFirstScreen 341",
                                           "SetLxrData 320x180 首屏截图：340 ms " + path, "TabFirstScreen 342"}));
  EXPECT_EQ(Delivered("Scorecard"), Delivered("Itemgraph"));
}

// With no start-render entry the picture is held back, but the milestone itself still arrives.
TEST_F(Milestones, AFirstScreenPictureWithoutAStartRenderEntryIsNotOffered) {
  AddPicture(capture::kFirstScreenPoint, true);
  manager.ResetOutput();
  manager.OutputFirstScreen(341);
  EXPECT_EQ(Delivered("Itemgraph"), (Calls{"TabFirstScreen 341"}));
}

TEST_F(Milestones, ADocumentCompletePictureIsOfferedWithoutAFirstScreenEntry) {
  // The entry is added without a thumbnail, so the 320x180 picture in the journal is one the host
  // had to make itself.
  const std::string path = AddPicture(capture::kDocumentCompletePoint, false);
  manager.ResetOutput();
  capture::DocumentCompleteInfo info{901, "http://127.0.0.1/"};
  manager.OutputDocumentComplete(&info);
  EXPECT_EQ(Delivered("Itemgraph"),
            (Calls{"SetLxrData 320x180 页面完成：900 ms " + path, "TabDocumentComplete 901 http://127.0.0.1/"}));
}

TEST_F(Milestones, AResetUnderTheHubsLockWhileAPictureIsDeliveredEnds) {
  // The data hub resets the host holding its lock; the output thread, in
  // the middle of a milestone, must not need that lock to finish.
  const std::string path = AddPicture(capture::kStartRenderPoint, true);
  manager.ResetOutput();
  Journal().SetMode("Scorecard", "blockpicture");
  manager.OutputStartRender(121);
  ASSERT_TRUE(Journal().WaitFor("Scorecard", "SetLxrData 320x180 开始渲染：120 ms " + path));
  // The second tick frees Scorecard from its blocked picture call. Ticks come from the main
  // context, so they arrive only if ResetOutput keeps running that context while it waits;
  // otherwise this test would hang.
  chart_testing::MainLoopTicks ticks([](int tick) {
    if (tick == 2) Journal().Release();
  });
  {
    std::lock_guard lock(hub.lock());
    manager.ResetOutput();
  }
  EXPECT_GE(ticks.ticks, 2);
  // Itemgraph comes after the blocked plug-in, so these three entries show that the milestone was
  // delivered to the end before the reset reached any plug-in.
  const Calls calls = Journal().Calls("Itemgraph");
  EXPECT_EQ(Calls(calls.end() - 3, calls.end()),
            (Calls{"SetLxrData 320x180 开始渲染：120 ms " + path, "TabStartRender 121", "TabReset"}));
}

TEST_F(Milestones, WithoutAShownPageAMilestoneReachesNoPlugin) {
  {
    std::lock_guard lock(hub.lock());
    // An index of -1 means that no page is shown.
    hub.set_shown_index(-1);
  }
  manager.ResetOutput();
  manager.OutputStartRender(5);
  // The wait inside Delivered shows that the output thread got past the milestone, so the empty
  // list means it was dropped, not that it is still queued.
  EXPECT_EQ(Delivered("Scorecard"), Calls{});
  EXPECT_EQ(Delivered("Itemgraph"), Calls{});
}

}  // namespace
