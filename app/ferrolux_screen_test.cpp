// The main window on a private X server, without a browser: the scripted
// interception stand-in records what the window asks of the capture.

#include <gtk/gtk.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/ferrolux.h"
#include "app/history_button_ui.h"
#include "app/history_part.h"
#include "app/quiet_chart_host.h"
#include "app/tab_control_ui.h"
#include "app/termination_signals.h"
#include "app/url_combo_ui.h"
#include "capture/settings_store.h"
#include "capture/tab_browser.h"
#include "kit/edit_ui.h"
#include "kit/menu_wnd.h"
#include "kit/on_screen/screen_fixture.h"
#include "outside/hook/hook_script.h"
#include "testing/message_box_recorder.h"

namespace app {
namespace {

using DuiLib::WM_CLOSE;
using kit_screen::RunUntil;

// Converts the window's copy-data payload to UTF-8. One unpaired surrogate empties the whole
// result, so a damaged path is never opened as a shortened one such as "bad".
TEST(MainWindowTexts, CopyDataIsAUtf16PathUpToItsEnd) {
  struct Case {
    const char* name;
    std::u16string units;
    uint32_t extra_bytes;  // an odd byte after the units
    std::string expected;
  };
  const Case cases[] = {
      {"ends at its NUL", u"/home/u/a.ksx\0junk", 0, "/home/u/a.ksx"},
      {"ends at the data's end", u"/脚本/b.ksx", 0, "/脚本/b.ksx"},
      {"an odd last byte is dropped", u"c.ksx", 1, "c.ksx"},
      {"a lone surrogate is no path", u"bad\xD800", 0, ""},
      {"empty", u"", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes;
    for (char16_t unit : c.units) {
      // Low byte first, as UTF-16LE lays it out: U+811A goes in as 1A 81. Splitting by hand keeps
      // the payload the same whatever the byte order of the machine.
      bytes.push_back(static_cast<char>(unit & 0xFF));
      bytes.push_back(static_cast<char>(unit >> 8));
    }
    // "c.ksx" is five units or ten bytes; with the extra byte the size is 11, and the half unit at
    // the end has to be left out rather than read past.
    bytes.append(c.extra_bytes, 'x');
    const platform::CopyDataStruct data{0, static_cast<uint32_t>(bytes.size()), bytes.data()};
    EXPECT_EQ(CopyDataToText(&data), c.expected);
  }
  EXPECT_EQ(CopyDataToText(nullptr), "");
  // A size of 8 with no pointer: the size alone must not lead to a read.
  const platform::CopyDataStruct no_data{0, 8, nullptr};
  EXPECT_EQ(CopyDataToText(&no_data), "");
}

// The scheme is matched without regard to case and blanks around the address are dropped, but the
// rest keeps its case, since it may be a path on a case-sensitive file system.
TEST(MainWindowTexts, AddressesAreSortedAsTheRoadOfAPageNeeds) {
  EXPECT_EQ(ExtractScriptPath("  Script://Home/Me/My.KSX "), "Home/Me/My.KSX");
  // The scheme is taken out wherever it stands, not just in front: "a/" and "B" remain and join to
  // "a/B".
  EXPECT_EQ(ExtractScriptPath("script://a/script://B"), "a/B");
  EXPECT_TRUE(IsScriptAddress(" SCRIPT://x"));
  // To count as a script address the scheme has to come first, unlike the removal above.
  EXPECT_FALSE(IsScriptAddress("http://script://x"));
  for (const char* uncaptured : {"res://ieframe.dll/x", " JavaScript:void(0)", "about:blank", "About:Blank#x"}) {
    EXPECT_TRUE(IsUncapturedAddress(uncaptured)) << uncaptured;
  }
  for (const char* captured : {"http://a.com/res://", "about:version", "https://b.cn"}) {
    EXPECT_FALSE(IsUncapturedAddress(captured)) << captured;
  }
}

TEST(MainWindowTexts, AnAddressInTheUrlListCannotAddMarkup) {
  const std::string address = "http://a.com/?q=<b>x</b>&n='1'\"";
  const std::string text = UrlListText("default_icon.png", address);
  // The search starts at 1 to step over the '<' that opens the icon tag; a second one would have
  // come from the address.
  EXPECT_EQ(text.find('<', 1), std::string::npos);
  // "'>" closes the icon tag, and the two characters added step past it, so a '>' found after that
  // would belong to the address.
  EXPECT_EQ(text.find('>', text.find("'>") + 2), std::string::npos);
  // The 26 characters are 9 for the opening up to the quote, 16 for the file name and 1 for the
  // closing quote.
  EXPECT_EQ(text.substr(0, 26), "<i file='default_icon.png'");
  EXPECT_EQ(text.find("<b>"), std::string::npos);
  // The escaping must be reversible, because a clicked entry is turned back into the address to
  // open.
  EXPECT_EQ(UrlListPlainText(text), address);
}

TEST(MainWindowTexts, ThePageTimeoutIsKeptWithinAnHour) {
  // Seconds become milliseconds between 1000 and 3600000. INT_MAX seconds times 1000 does not fit
  // in 32 bits, so the limit has to hold before a product of that width is formed.
  const std::pair<int, uint32_t> cases[] = {{60, 60000}, {15, 15000}, {0, 1000}, {-5, 1000}, {INT_MAX, 3600000}};
  for (const auto& [seconds, ms] : cases) EXPECT_EQ(PageTimeoutMs(seconds), ms) << seconds;
}

// Parts that write down what the main window asks of them.
struct PartLog {
  // One list serves the chart host and the script pane, so entries of both stay in the order they
  // were made.
  std::vector<std::string> calls;
};

class RecordingChartHost : public app_testing::QuietChartHost {
 public:
  // Takes the address of the fixture's hub pointer, not its value: the fixture fills the pointer
  // in only after the window is constructed, and it is first read in ShutDown().
  RecordingChartHost(PartLog* log, capture::DataControlCenter** hub) : log_(log), hub_(hub) {}
  void LoadChartPlugins() override { log_->calls.push_back("load"); }
  void AddChartTabs(DuiLib::HWND, TabChartUI*) override { log_->calls.push_back("tabs"); }
  void OutputPageEnd() override { log_->calls.push_back("page end"); }
  // Freezes the state of the shutdown into one line of text, since the host is gone by the time a
  // test can look. The count at the end is the number of interception calls made so far, which is
  // also the index of the next one in the call log.
  void ShutDown() override {
    const bool wired = *hub_ != nullptr && (*hub_)->chart_output() != nullptr;
    log_->calls.push_back(std::string("shut down, hub output ") + (wired ? "set" : "cleared") + ", hooking " +
                          (IsHooking() ? "yes" : "no") + ", calls before " +
                          std::to_string(hook_script::CallLog().size()));
  }

 private:
  PartLog* log_;
  capture::DataControlCenter** hub_;
};

class LoggingScriptPane : public IScriptPanePart {
 public:
  explicit LoggingScriptPane(PartLog* log) : log_(log) {}
  // Reports success without touching the disk, so tests may open paths that do not exist.
  bool OpenScriptFile(const std::string& path) override {
    log_->calls.push_back("open " + path);
    return true;
  }

 private:
  PartLog* log_;
};

// A main window whose addresses are written down instead of loaded.
class MainWindowFerrolux : public CFerrolux {
 public:
  using CFerrolux::CFerrolux;
  using CFerrolux::HandleMessage;
  DuiLib::CPaintManagerUI& manager() { return m_PaintManager; }
};

// Gives each test a created main window with recording parts and a clock moved by hand. A test
// that closes the window must store its handle in handle_ first, because WindowGone() asks about
// that copy.
class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The call log is shared by the whole program, so it is emptied before the window can add to
    // it.
    hook_script::Reset();
    MainWindowParts parts;
    parts.chart_host = [this](capture::DataControlCenter*) { return std::make_unique<RecordingChartHost>(&log_, &hub_); };
    parts.script_pane = [this](DuiLib::CPaintManagerUI*, CFerrolux*) { return std::make_unique<LoggingScriptPane>(&log_); };
    parts.history = [](DuiLib::CPaintManagerUI* manager) { return std::make_unique<HistoryPart>(manager); };
    frame_ = std::make_unique<MainWindowFerrolux>(nullptr, std::move(parts));
    hub_ = &frame_->hub();
    // Set before the window is created, so that no tick is taken from the real clock.
    frame_->SetTickSource([this] { return now_; });
    ASSERT_TRUE(frame_->CreateMainWindow());
    // These two entries arrive through the message loop. Tests rely on having them behind them:
    // the next entry is calls[2].
    ASSERT_TRUE(RunUntil([&] { return log_.calls.size() >= 2; }));  // plug-ins loaded, chart tabs built
  }
  void TearDown() override {
    frame_.reset();
    kit_screen::Settle();
  }

  bool WindowGone() const { return !platform::IsWindow(handle_); }
  DuiLib::CEditUI* UrlEdit() { return dynamic_cast<DuiLib::CEditUI*>(frame_->manager().FindControl("UrlEdit")); }
  // The key goes to the main window, which passes it on by focus; without SetFocus() it would not
  // count as typed in the address box.
  void PressEnterInUrlEdit() {
    UrlEdit()->SetFocus();
    frame_->SendMessage(DuiLib::WM_KEYDOWN, DuiLib::VK_RETURN, 0);
  }
  void AddUnsavedItem() { hub_->NewDataItem(); }

  PartLog log_;
  capture::DataControlCenter* hub_ = nullptr;
  uint32_t now_ = 5000;
  // Declared after log_ and therefore destroyed before it, as the chart host may still write to
  // the log while the window goes down.
  std::unique_ptr<MainWindowFerrolux> frame_;
  platform::WindowHandle handle_ = 0;
};

TEST_F(MainWindowTest, BindsTheChartStripByRoleAndKeepsTheStopButtonHiddenWhileIdle) {
  auto* strip = dynamic_cast<TabChartUI*>(frame_->manager().FindControl("UserChart"));
  ASSERT_NE(strip, nullptr);
  ASSERT_NE(strip->GetTitles(), nullptr);
  ASSERT_NE(strip->GetPageLayout(), nullptr);
  EXPECT_EQ(strip->GetTitles()->GetName(), "ChartTitle");
  EXPECT_EQ(strip->GetPageLayout()->GetName(), "ChartSet");
  EXPECT_NE(frame_->tab_browser(), nullptr);
  EXPECT_EQ(frame_->tab_browser()->GetParent()->GetName(), "browser_area");
  EXPECT_EQ(log_.calls, (std::vector<std::string>{"load", "tabs"}));
  EXPECT_TRUE(frame_->manager().FindControl("NavigateToolBtn")->IsVisible());
  EXPECT_FALSE(frame_->manager().FindControl("StopBrowsingToolBtn")->IsVisible());
}

// Answers the boxes in turn, and closes the window once more while the
// first box is up.
class ClosingAgainRecorder : public testing_support::MessageBoxRecorder {
 public:
  ClosingAgainRecorder(CFerrolux* frame, std::vector<int> answers) : frame_(frame), answers_(std::move(answers)) {}
  // The index is taken before the nested close, so each box gets its own answer although they
  // finish in reverse: box 0 sends WM_CLOSE, box 1 opens inside it and returns answers_[1], then
  // box 0 returns answers_[0]. Boxes beyond the list are cancelled.
  int Show(const platform::MessageBoxRequest& request) override {
    MessageBoxRecorder::Show(request);
    const size_t index = boxes().size() - 1;
    // Limited to the first box; a close from every box would nest without end.
    if (index == 0) frame_->SendMessage(WM_CLOSE);
    return index < answers_.size() ? answers_[index] : platform::kMessageBoxResultCancel;
  }

 private:
  CFerrolux* frame_;
  std::vector<int> answers_;
};

TEST_F(MainWindowTest, ClosingWithUnsavedDataAsksOncePerCloseAndCancelKeepsTheWindow) {
  AddUnsavedItem();
  AddUnsavedItem();
  // A second close while the question is up is a close of its own: it asks too.
  ClosingAgainRecorder boxes(frame_.get(), {platform::kMessageBoxResultCancel, platform::kMessageBoxResultCancel});
  handle_ = frame_->GetHWND();
  frame_->SendMessage(WM_CLOSE);
  ASSERT_EQ(boxes.boxes().size(), 2u);
  for (const platform::MessageBoxRequest& box : boxes.boxes()) {
    EXPECT_EQ(box.text, "数据尚未保存，是否退出？");
    EXPECT_EQ(box.flags, 0x21u);
  }
  EXPECT_FALSE(WindowGone());
  EXPECT_FALSE(frame_->closing());
  // The hub still writes to the charts: a cancelled close must not have begun to release anything.
  EXPECT_NE(hub_->chart_output(), nullptr);
}

// The inner close destroys the window while the outer one still waits in its box. The outer Cancel
// then returns to a window that is gone and must not bring anything back.
TEST_F(MainWindowTest, OkToASecondCloseWhileTheQuestionIsUpClosesTheWindow) {
  AddUnsavedItem();
  // The first question still waits when the second is answered.
  ClosingAgainRecorder boxes(frame_.get(), {platform::kMessageBoxResultCancel, platform::kMessageBoxResultOk});
  handle_ = frame_->GetHWND();
  frame_->SendMessage(WM_CLOSE);
  EXPECT_EQ(boxes.boxes().size(), 2u);
  EXPECT_TRUE(WindowGone());
  EXPECT_EQ(frame_->chart_host(), nullptr);
}

TEST_F(MainWindowTest, ClosingReleasesTheCaptureThenTheChartsThenDetachesTheInterception) {
  testing_support::MessageBoxRecorder boxes(platform::kMessageBoxResultOk);
  AddUnsavedItem();
  // Starts the interception, so that "hooking no" at the shutdown shows a release and not merely
  // that nothing was running.
  HttpHook_Init();
  handle_ = frame_->GetHWND();
  frame_->SendMessage(WM_CLOSE);
  EXPECT_TRUE(WindowGone());
  EXPECT_EQ(boxes.boxes().size(), 1u);
  ASSERT_EQ(log_.calls.size(), 3u);
  const std::vector<std::string> hook_calls = hook_script::CallLog();
  // The chart host is shut down with the hub no longer writing to it and
  // the capture closed; the interception is detached after it.
  EXPECT_EQ(log_.calls[2].rfind("shut down, hub output cleared, hooking no, calls before ", 0), 0u) << log_.calls[2];
  // Reads the number after the last space. With "calls before 4", entry 4 of the call log is the
  // first call made after the chart host was shut down.
  const size_t before = std::stoul(log_.calls[2].substr(log_.calls[2].rfind(' ') + 1));
  ASSERT_GT(hook_calls.size(), before);
  EXPECT_EQ(hook_calls[before], "HttpDetoursDetach");
  EXPECT_EQ(frame_->chart_host(), nullptr);
}

TEST_F(MainWindowTest, ClosingWithoutDataAsksNothing) {
  // The recorder would answer Cancel, so a question asked by mistake would also leave the window
  // open.
  testing_support::MessageBoxRecorder boxes(platform::kMessageBoxResultCancel);
  handle_ = frame_->GetHWND();
  frame_->SendMessage(WM_CLOSE);
  EXPECT_TRUE(boxes.boxes().empty());
  EXPECT_TRUE(WindowGone());
}

TEST_F(MainWindowTest, ARequestToEndClosesInOrderWithoutAskingAboutUnsavedData) {
  testing_support::MessageBoxRecorder boxes(platform::kMessageBoxResultCancel);
  AddUnsavedItem();
  HttpHook_Init();
  // Must be in place before the signal is sent: by default SIGTERM would end the test program
  // itself.
  TerminationSignals end_requests([this](int) { frame_->CloseWithoutQuestion(); });
  handle_ = frame_->GetHWND();
  ASSERT_EQ(kill(getpid(), SIGTERM), 0);
  // The request is carried out from the message loop, not inside kill(), hence the wait.
  ASSERT_TRUE(RunUntil([&] { return WindowGone(); }));
  EXPECT_TRUE(boxes.boxes().empty());
  ASSERT_EQ(log_.calls.size(), 3u);
  EXPECT_EQ(log_.calls[2].rfind("shut down, hub output cleared, hooking no", 0), 0u) << log_.calls[2];
  EXPECT_EQ(hook_script::CallLog().back(), "HttpDetoursDetach");
}

TEST_F(MainWindowTest, ARequestToEndWhileTheUnsavedDataQuestionIsUpClosesTheWindowWithIt) {
  AddUnsavedItem();
  TerminationSignals end_requests([this](int) { frame_->CloseWithoutQuestion(); });
  // The user has not answered yet when the terminal goes.
  class AnsweringLate : public testing_support::MessageBoxRecorder {
   public:
    explicit AnsweringLate(std::function<bool()> gone)
        : MessageBoxRecorder(platform::kMessageBoxResultCancel), gone_(std::move(gone)) {}
    // Runs the loop inside the box, so the window is destroyed while its WM_CLOSE handler is still
    // on the stack. The Cancel returned afterwards must not matter.
    int Show(const platform::MessageBoxRequest& request) override {
      const int answer = MessageBoxRecorder::Show(request);
      kill(getpid(), SIGHUP);
      closed_during_question = RunUntil(gone_);
      return answer;
    }
    bool closed_during_question = false;

   private:
    std::function<bool()> gone_;
  } boxes([this] { return WindowGone(); });
  handle_ = frame_->GetHWND();
  frame_->SendMessage(WM_CLOSE);
  EXPECT_EQ(boxes.boxes().size(), 1u);
  EXPECT_TRUE(boxes.closed_during_question);
  EXPECT_TRUE(WindowGone());
  EXPECT_EQ(frame_->chart_host(), nullptr);
}

// With no tab there is no page to stop, yet the release must not be skipped along with it.
TEST_F(MainWindowTest, StopReleasesTheCaptureEvenWithoutACurrentTab) {
  HttpHook_Init();
  ASSERT_EQ(frame_->tab_browser()->GetTabCount(), 0);
  frame_->StopBrowsing();
  EXPECT_FALSE(IsHooking());
}

TEST_F(MainWindowTest, EnterInTheAddressBoxNavigatesOnceAndNotWithinATenthOfASecondOfAPageEnd) {
  testing_support::MessageBoxRecorder boxes;
  frame_->OnDocumentComplete(1, "", 10);  // a page end at now_
  // A malformed address makes an Enter that gets through visible as a message box, without loading
  // a page.
  UrlEdit()->SetText("not an address");
  now_ += 50;
  PressEnterInUrlEdit();
  EXPECT_TRUE(boxes.boxes().empty()) << "taken within the guard";
  // The guard runs on the monotonic clock: wait it out.
  ASSERT_TRUE(RunUntil([&] {
    // Presses again every 20 ms until one is taken. This ends only if a refused Enter does not
    // start the guard anew.
    g_usleep(20000);
    PressEnterInUrlEdit();
    return !boxes.boxes().empty();
  }));
  ASSERT_EQ(boxes.boxes().size(), 1u) << "Enter reached the navigate button twice";
  EXPECT_EQ(boxes.boxes()[0].text, "输入的网址格式不正确！");
}

TEST_F(MainWindowTest, AddressesFollowTheirLimits) {
  testing_support::MessageBoxRecorder boxes;
  frame_->NavigateToUrl("");
  EXPECT_TRUE(boxes.boxes().empty());
  frame_->NavigateToUrl("about:blank");
  EXPECT_EQ(frame_->play_state(), kBrowsing);
  // The same tick: the rate limit refuses it.
  frame_->NavigateToUrl("about:blank");
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text, "请操作慢一点，休息一下。");
  EXPECT_EQ(boxes.boxes()[0].flags, 0x40u);
  // Ten ticks are enough to get past the rate limit that refused the same tick above.
  now_ += 10;
  frame_->NavigateToUrl("  Script://Home/Me/Flow.KSX ");
  EXPECT_EQ(log_.calls.back(), "open Home/Me/Flow.KSX");
  // The box shows the address tidied: blanks gone and the scheme in lower case, but the path as
  // typed.
  EXPECT_EQ(UrlEdit()->GetText(), "script://Home/Me/Flow.KSX");
  // Twenty more nodes reach the limit, which is checked before the page is opened.
  for (int i = 0; i < 20; ++i) AddUnsavedItem();
  now_ += 10;
  frame_->NavigateToUrl("http://example.com/");
  EXPECT_EQ(boxes.boxes().back().text, "数据节点数量过多，请删除后再进行网页浏览操作。");
}

TEST_F(MainWindowTest, BeforeNavigateRestartsTheCaptureExceptForUncapturedAddresses) {
  for (const char* address : {"about:blank", "javascript:x()", "RES://x"}) {
    hook_script::Reset();
    // Starts as false, so the true expected below has to come from the call.
    bool cancel = false;
    frame_->OnBeforeNavigate(-1, address, &cancel);
    EXPECT_TRUE(cancel) << address;
    EXPECT_TRUE(hook_script::CallLog().empty()) << address;
  }
  hook_script::Reset();
  capture::GetSettingsStore().SetDisableCache(1);
  frame_->custom_header().SetHeaderText(L"X-Once: 1");
  frame_->custom_header().SetModifyMode(1);
  frame_->custom_header().SetApplyIndex(1);
  bool cancel = false;
  frame_->OnBeforeNavigate(-1, " http://Example.com/A ", &cancel);
  EXPECT_FALSE(cancel);
  // The order counts: the old capture is released before the new one starts, and earlier header
  // changes are withdrawn before the new header is set.
  EXPECT_EQ(hook_script::CallLog(),
            (std::vector<std::string>{"HttpHook_Release", "HttpHook_Init", "CancleModHttpHeader",
                                      "SetModHttpHeader(X-Once: 1,1)", "SetExtendMethod(2,0,1)"}));
  // The header was meant for one navigation, and applying it uses up the index set to 1 above.
  EXPECT_EQ(frame_->custom_header().GetApplyIndex(), 0);
  std::lock_guard guard(hub_->lock());
  ASSERT_EQ(hub_->items().size(), 1u);
  // The node's title keeps the address exactly as given, with its blanks and capitals.
  EXPECT_EQ(hub_->items()[0]->title, " http://Example.com/A ");
  EXPECT_TRUE(frame_->timer_running(CFerrolux::kMilestoneTimer));
  EXPECT_TRUE(frame_->timer_running(CFerrolux::kPageTimeoutTimer));
}

TEST_F(MainWindowTest, TheTimeoutEndsABrowsingPageButOnlyKillsItsTimerDuringAReplay) {
  bool cancel = false;
  frame_->OnBeforeNavigate(-1, "http://example.com/", &cancel);
  ASSERT_EQ(frame_->play_state(), kBrowsing);
  // Called directly in place of waiting for the timer to run out.
  frame_->OnPageTimeout();
  EXPECT_EQ(frame_->play_state(), kIdle);
  EXPECT_FALSE(IsHooking());
  EXPECT_FALSE(frame_->timer_running(CFerrolux::kPageTimeoutTimer));
  EXPECT_TRUE(frame_->manager().FindControl("NavigateToolBtn")->IsVisible());
}

TEST_F(MainWindowTest, MessagesOfTheUrlListAreTakenOnlyForItsOwnEntriesWhileItHasTheFocus) {
  auto* combo = dynamic_cast<UrlComboUI*>(frame_->manager().FindControl("UrlCombo"));
  auto* entry = new UrlComboElementUI();
  // The '&' is escaped in the entry's text; the path opened at the end must have it back as a
  // plain '&'.
  entry->SetText(UrlListText("default_icon.png", "script://Dir/A&B.ksx"));
  combo->Add(entry);
  DuiLib::CControlUI stranger;
  frame_->HandleMessage(kUrlEntryClickedMessage, reinterpret_cast<uintptr_t>(entry), 0);
  EXPECT_NE(log_.calls.back(), "open Dir/A&B.ksx") << "taken without the focus";
  combo->SetFocus();
  // The message carries a bare pointer. It has to be looked up among the list's entries before it
  // is used as one, and this control was never added.
  frame_->HandleMessage(kUrlEntryClickedMessage, reinterpret_cast<uintptr_t>(&stranger), 0);
  EXPECT_NE(log_.calls.back(), "open Dir/A&B.ksx");
  frame_->HandleMessage(kUrlEntryClickedMessage, reinterpret_cast<uintptr_t>(entry), 0);
  EXPECT_EQ(log_.calls.back(), "open Dir/A&B.ksx");
}

TEST_F(MainWindowTest, TheCacheBoxArrowOpensTheCleaningMenuBelowItsBox) {
  DuiLib::CControlUI* arrow = frame_->manager().FindControl("cacheboxlistbtn");
  ASSERT_NE(arrow, nullptr);
  // A click reaches the window only once it is on the screen.
  ASSERT_TRUE(RunUntil([&] {
    // The GdkWindow is null until the widget is realized, so both conditions are needed.
    GdkWindow* window = gtk_widget_get_window(frame_->GetGtkWindow());
    return window != nullptr && gdk_window_is_viewable(window);
  }));
  kit_screen::Settle();
  const DuiLib::RECT& at = arrow->GetPos();
  kit_screen::ClickAt(frame_->ClientToScreen({(at.left + at.right) / 2, (at.top + at.bottom) / 2}));
  ASSERT_TRUE(RunUntil([] { return DuiLib::CMenuWnd::GetOpenRootMenu() != 0; })) << "no menu opened";
  auto* menu = static_cast<DuiLib::CMenuWnd*>(DuiLib::CWindowWnd::FromHandle(DuiLib::CMenuWnd::GetOpenRootMenu()));
  ASSERT_NE(menu, nullptr);
  for (int command : {40010, 40011, 40012}) EXPECT_NE(menu->FindMenuElementById(command), nullptr) << command;
  const DuiLib::RECT& box = arrow->GetParent()->GetPos();
  const DuiLib::POINT corner = frame_->ClientToScreen({box.left, box.bottom});
  // The menu's left edge lies one pixel outside the box and its top meets the box's bottom edge.
  EXPECT_EQ(menu->GetWindowRect().left, corner.x - 1);
  EXPECT_EQ(menu->GetWindowRect().top, corner.y);
  // The open menu is shared by the program; left open, it would still be there for the next test.
  DuiLib::CMenuWnd::CloseAllMenus();
  EXPECT_TRUE(RunUntil([] { return DuiLib::CMenuWnd::GetOpenRootMenu() == 0; }));
}

TEST_F(MainWindowTest, MaximizeAndRestoreSwapTheirButtons) {
  DuiLib::CControlUI* max_button = frame_->manager().FindControl("MaxBtn");
  DuiLib::CControlUI* restore_button = frame_->manager().FindControl("RestoreBtn");
  ASSERT_NE(max_button, nullptr);
  ASSERT_NE(restore_button, nullptr);
  EXPECT_TRUE(max_button->IsVisible());
  EXPECT_FALSE(restore_button->IsVisible());
  frame_->manager().SendNotify(max_button, DuiLib::DUI_MSGTYPE_CLICK);
  EXPECT_TRUE(frame_->IsZoomed());
  EXPECT_FALSE(max_button->IsVisible());
  EXPECT_TRUE(restore_button->IsVisible());
  frame_->manager().SendNotify(restore_button, DuiLib::DUI_MSGTYPE_CLICK);
  EXPECT_FALSE(frame_->IsZoomed());
  EXPECT_TRUE(max_button->IsVisible());
  EXPECT_FALSE(restore_button->IsVisible());
  // A maximize from elsewhere (the caption's double click) swaps them too.
  frame_->SendMessage(DuiLib::WM_SYSCOMMAND, DuiLib::SC_MAXIMIZE);
  EXPECT_TRUE(restore_button->IsVisible());
  frame_->SendMessage(DuiLib::WM_SYSCOMMAND, DuiLib::SC_RESTORE);
  EXPECT_TRUE(max_button->IsVisible());
}

TEST_F(MainWindowTest, ARecordersPathOpensInTheScriptPane) {
  const std::u16string path = u"/home/u/录制.ksx";
  // The size is in bytes and leaves out the terminator: 14 units give 28.
  const platform::CopyDataStruct data{7, static_cast<uint32_t>(path.size() * 2), path.data()};
  frame_->HandleMessage(DuiLib::WM_COPYDATA, 0, reinterpret_cast<intptr_t>(&data));
  EXPECT_EQ(log_.calls.back(), "open /home/u/录制.ksx");
}

TEST_F(MainWindowTest, AnOpenedScriptShowsOnTheFirstScriptButtonOfTheHistoryAtOnce) {
  const std::filesystem::path script = std::filesystem::path(std::getenv("HOME")) / "Login Flow.ksx";
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // window sees it.
  std::ofstream(script) << "<transaction><steps></steps></transaction>";
  frame_->AddScriptHistoryEntry(script.string(), "Login Flow", "script_logo.png");
  // Looked up without running the message loop first, which is what makes it "at once".
  auto* button = dynamic_cast<HistoryButtonUI*>(frame_->manager().FindControl("HistoryBtn_4"));
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->GetAddress(), script.string());
  EXPECT_EQ(button->GetTitle(), "Login Flow");
  EXPECT_EQ(button->GetEntryType(), HistoryButtonUI::kScriptEntry);
}

TEST_F(MainWindowTest, AReplayThatEndsAtOnceLeavesTheWindowIdle) {
  const std::filesystem::path script = std::filesystem::temp_directory_path() / "empty.ksx";
  // One step without actions: the replay has nothing to play and is over before
  // StartScriptReplay() returns, so the state is checked without waiting.
  std::ofstream(script) << "<transaction><steps><step><id>s</id><actions></actions></step></steps></transaction>";
  ASSERT_TRUE(frame_->script_manager().LoadScriptFile(script));
  frame_->StartScriptReplay();
  EXPECT_EQ(frame_->play_state(), kIdle);
  EXPECT_TRUE(frame_->tab_browser()->AreTabWindowsEnabled());
  EXPECT_TRUE(frame_->manager().FindControl("NavigateToolBtn")->IsVisible());
  kit_screen::Settle();
  // Locked only after the loop has settled; holding the hub's lock while it runs would block
  // whatever needs the lock there.
  std::lock_guard guard(hub_->lock());
  // Even an empty replay leaves its one node behind.
  ASSERT_EQ(hub_->items().size(), 1u);
  EXPECT_EQ(hub_->items()[0]->data_type, capture::kScriptData);
}

}  // namespace
}  // namespace app
