// The tab browser with Debian's Chromium and pages served on 127.0.0.1. The
// window is the kit's offscreen one: what a screen would show is what the
// paint manager renders, and clicks are the kit's synthetic input.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>

#include "browser/browser.h"
#include "browser/testing/browser_fixture.h"
#include "capture/login_box.h"
#include "capture/tab_test_support.h"
#include "capture/web_browser.h"
#include "kit/test_skin.h"
#include "script/action.h"
#include "script/dom_snapshot.h"
#include "testing/message_box_recorder.h"

namespace capture {
namespace {

using browser_testing::RunMainLoopUntil;
using capture_testing::RecordingListener;

constexpr int kTitlesHeight = 28;  // of the skin's tab strip

// Writes every document the tabs report, frames included, into the
// listener's log, with the milliseconds measured for it.
class LoggingTabBrowser : public TabBrowser {
 public:
  LoggingTabBrowser(browser::Browser* browser, std::vector<std::string>* log) : TabBrowser(browser), log_(log) {}
  void OnPageLoaded(const std::string& address, int tab, const browser::FrameInfo& frame, int milliseconds) override {
    // The entry goes in before the base class handles the load, so a "loaded" line stands ahead of
    // whatever the base then tells the listener, such as "complete". An inner frame in tab 0
    // measured at 400 ms reads "loaded 0 frame", its address, then 400.
    log_->push_back("loaded " + std::to_string(tab) + (frame.is_top ? " top " : " frame ") + address + " " +
                    std::to_string(milliseconds));
    TabBrowser::OnPageLoaded(address, tab, frame, milliseconds);
  }

 private:
  // Borrowed. The fixture passes its listener's own call list, so loads and listener calls share
  // one ordered log.
  std::vector<std::string>* log_;
};

// Compares the three low bytes one by one and ignores the top byte, so an alpha value there has no
// effect. Each may differ by up to 24: 0x18 against 0x00 passes, 0x19 fails.
bool Near(uint32_t pixel, uint32_t rgb) {
  for (int shift : {0, 8, 16}) {
    if (std::abs(static_cast<int>((pixel >> shift) & 0xFF) - static_cast<int>((rgb >> shift) & 0xFF)) > 24) return false;
  }
  return true;
}

class TabBrowserLive : public browser_testing::SharedBrowserTest {
 protected:
  void SetUp() override {
    SharedBrowserTest::SetUp();
    // A failed ASSERT in the base SetUp returns from that function alone, so without this check
    // the strip would be built on a browser that may not have started.
    if (HasFatalFailure()) return;
    capture_testing::UseProgramSkin();
    tabs_ = new LoggingTabBrowser(browser(), &listener_.calls);
    ASSERT_TRUE(manager_.AttachDialog(tabs_));
    manager_.SetClientSize(800, 600);
    // The member began with a null strip because tabs_ did not exist yet. Assigning replaces the
    // contents and keeps the address, so the log pointer handed to LoggingTabBrowser above stays
    // valid.
    listener_ = RecordingListener(tabs_);
    tabs_->SetBrowserListener(&listener_);
  }

  std::string Url(const std::string& path) const { return server_.Url(path); }
  bool WaitFor(const std::function<bool()>& done) { return RunMainLoopUntil(done); }
  bool WaitForCall(const std::string& call) {
    return WaitFor([&] { return listener_.Saw(call); });
  }

  // What the window shows at a point, once it shows the colour.
  bool WaitForScreen(int x, int y, uint32_t rgb) {
    uint32_t pixel = 0;
    const bool shown = WaitFor([&] {
      // Pictures of a page arrive while the main loop runs, so each poll renders the window afresh
      // and destroys that surface before the comparison.
      cairo_surface_t* screen = manager_.RenderToSurface();
      pixel = kit_testing::PixelAt(screen, x, y);
      cairo_surface_destroy(screen);
      return Near(pixel, rgb);
    });
    WebBrowser* current = tabs_->GetTabWebBrowser(tabs_->GetCurrentIndex());
    // Reports a nonfatal failure here, with the state of the current tab; -1 stands for no current
    // tab. Callers still get false and may stop the test with ASSERT_TRUE.
    if (!shown) {
      ADD_FAILURE() << "the window shows " << std::hex << pixel << " at " << std::dec << x << "," << y
                    << "; pictures of the current tab: " << (current ? current->GetFrameCount() : -1) << " at "
                    << (current ? current->GetPos().right : -1) << "x" << (current ? current->GetPos().bottom : -1)
                    << (current && current->IsVisible() ? " visible" : " hidden");
    }
    return shown;
  }

  // Takes window coordinates, so a point in a page needs the strip's height added: page point (50,
  // 50) is (50, 78). The move comes first to put the pointer over the target before the button
  // goes down.
  void Click(DuiLib::POINT point) {
    manager_.HandleInput({DuiLib::InputKind::MouseMove, point});
    manager_.HandleInput({DuiLib::InputKind::ButtonDown, point});
    manager_.HandleInput({DuiLib::InputKind::ButtonUp, point});
  }

  DuiLib::CPaintManagerUI manager_;
  RecordingListener listener_{nullptr};
  LoggingTabBrowser* tabs_ = nullptr;
};

// Zero margin lets the colour reach the window's edges and puts a link in the body at the page's
// origin, where the clicks aim. The body goes in unescaped.
std::string ColourPage(const char* colour, const std::string& body = "") {
  return std::string("<html><body style='margin:0;background:") + colour + "'>" + body + "</body></html>";
}

TEST_F(TabBrowserLive, TabsShowTheirPagesAndALinkClickNavigates) {
  listener_ = RecordingListener(tabs_);
  server_.Page("/red", ColourPage("#ff0000", "<a href='/green' style='display:block;width:200px;height:100px;"
                                             "background:#0000ff'>go</a>"));
  server_.Page("/green", ColourPage("#00ff00"));
  server_.Page("/yellow", ColourPage("#ffff00"));
  server_.Start();

  ASSERT_EQ(tabs_->AddBrowserTab(Url("/red"), ""), 0);
  ASSERT_EQ(tabs_->AddBrowserTab(Url("/yellow"), ""), 1);
  ASSERT_TRUE(WaitForCall("complete 0 " + Url("/red")));
  ASSERT_TRUE(WaitForCall("complete 1 " + Url("/yellow")));
  // The listener selected each tab as it navigated: the last one shows.
  EXPECT_EQ(tabs_->GetCurrentIndex(), 1);
  EXPECT_TRUE(WaitForScreen(400, 300, 0xFFFF00));

  // In /red the link covers 200 by 100 pixels from the page's corner, so (400, 300) shows the
  // background and (50, 78) the blue link.
  ASSERT_TRUE(tabs_->SelectTab(0));
  EXPECT_TRUE(WaitForScreen(400, 300, 0xFF0000));
  EXPECT_TRUE(WaitForScreen(50, kTitlesHeight + 50, 0x0000FF));

  Click({50, kTitlesHeight + 50});
  ASSERT_TRUE(WaitForCall("complete 0 " + Url("/green")));
  EXPECT_TRUE(WaitForScreen(400, 300, 0x00FF00));
  EXPECT_EQ(tabs_->GetTabCount(), 2);
}

// Runs the same opener with pop-ups refused and then allowed. In the log, "new 0" marks the window
// opened by the timer and "new 1" the one opened by the click, which gets its tab under either
// setting.
TEST_F(TabBrowserLive, PageWindowsFollowTheNewWindowSetting) {
  // The onclick returns false so that the # link is not followed as well. The timer calls
  // window.open outside any user action.
  server_.Page("/opener", ColourPage("#ffffff",
                                     "<a href='#' onclick=\"window.open('/by-click');return false;\" "
                                     "style='display:block;width:200px;height:100px;background:#0000ff'>open</a>"
                                     "<script>setTimeout(function() { window.open('/by-timer'); }, 0);</script>"));
  server_.Page("/by-click", ColourPage("#00ff00"));
  server_.Page("/by-timer", ColourPage("#ff0000"));
  server_.Start();

  for (bool allow : {false, true}) {
    SCOPED_TRACE(allow ? "pop-ups allowed" : "pop-ups refused");
    tabs_->RemoveAllTabs();
    // A new listener drops the calls of the previous pass, which would otherwise satisfy the waits
    // below at once. The pop-up flag is set after it because the assignment resets that too.
    listener_ = RecordingListener(tabs_);
    listener_.allow_popups = allow;

    ASSERT_EQ(tabs_->AddBrowserTab(Url("/opener"), ""), 0);
    ASSERT_TRUE(WaitForCall("new 0 " + Url("/by-timer")));
    // With pop-ups allowed the timer's window becomes tab 1; waiting for it to finish keeps its
    // load from mixing with the click that follows.
    if (allow) {
      ASSERT_TRUE(WaitForCall("complete 1 " + Url("/by-timer")));
    }
    EXPECT_EQ(tabs_->GetTabCount(), allow ? 2 : 1);
    ASSERT_TRUE(tabs_->SelectTab(0));
    manager_.UpdateLayout();
    ASSERT_TRUE(WaitForScreen(50, kTitlesHeight + 50, 0x0000FF));
    Click({50, kTitlesHeight + 50});
    ASSERT_TRUE(WaitForCall("new 1 " + Url("/by-click")));
    // A page's window is asked for twice: as the page's window, then as a tab.
    EXPECT_TRUE(listener_.Saw("new 1 "));
    // Allowed, the tabs are opener 0, timer 1 and click 2; refused, the timer has none and the
    // click gets 1. The final count is one more: 3 or 2.
    const int click_tab = allow ? 2 : 1;
    ASSERT_TRUE(WaitForCall("complete " + std::to_string(click_tab) + " " + Url("/by-click")));
    EXPECT_EQ(tabs_->GetTabCount(), click_tab + 1);
  }
}

// What the replay's player hears of completed documents.
class FakePlayer : public IReplayPlayer {
 public:
  void OnReplayDocumentLoaded(int tab, const std::function<std::optional<std::string>()>& frame_path) override {
    paths.push_back(std::to_string(tab) + " " + frame_path().value_or("?"));
  }
  std::vector<std::string> paths;
};

// Works out a frame's path from a fresh snapshot of the page's document. A failed request, a tree
// that cannot be built or a frame without a locator gives nullopt.
std::optional<std::string> SnapshotFramePath(browser::Tab& page, int tab, const std::string& frame_id) {
  dom_tree::DomSnapshot snapshot;
  snapshot.SetWindow(tab);
  snapshot.SetTopFrameId(page.id());
  const browser::Reply reply = page.GetDocument();
  if (!reply.ok() || snapshot.BuildDomTree(reply.result) != dom_tree::DomSnapshot::kBuilt) return std::nullopt;
  auto locator = snapshot.BuildElementLocator(frame_id);
  if (!locator) return std::nullopt;
  return locator->GetLocatorFrame();
}

// Replaces real time with a clock that the page handlers set, so the measured milliseconds are
// exact: a tab started at 1000 whose inner frame is served at 1400 reports 400.
TEST_F(TabBrowserLive, FrameAndTopLevelLoadsArriveInOrderWithTheirTimes) {
  // Atomic because the server's handlers write it on the server's threads while the tick source
  // reads it for the strip.
  std::atomic<uint32_t> clock{1000};
  tabs_->SetTickSource([&] { return clock.load(); });
  auto serve = [&](const char* path, uint32_t now, const char* html) {
    server_.http().Get(path, [&clock, now, html](const httplib::Request&, httplib::Response& response) {
      // The time moves before the response goes out, so the browser cannot report this document
      // while the clock still shows the old value.
      clock = now;
      response.set_content(html, "text/html; charset=utf-8");
    });
  };
  serve("/framed", 1000, "<html><head><title>有框架</title></head><body><iframe src='/inner'></iframe></body></html>");
  serve("/inner", 1400, "<html><body>inner</body></html>");
  serve("/inner2", 2500, "<html><body>inner 2</body></html>");
  server_.Start();
  FakePlayer player;
  script_manager::CAction pending;
  tabs_->SetReplayPlayer(&player);
  tabs_->SetPendingPageLoadAction(&pending);
  tabs_->SetFramePathSource(&SnapshotFramePath);

  ASSERT_EQ(tabs_->AddBrowserTab(Url("/framed"), ""), 0);
  ASSERT_TRUE(WaitForCall("complete 0 " + Url("/framed")));
  // The inner frame finishes before the page that holds it. Both read 400, since the clock stays
  // at 1400 after /inner was served.
  EXPECT_EQ(listener_.calls, (std::vector<std::string>{
                                 "new 1 " + Url("/framed"),
                                 "navigate 0 " + Url("/framed"),
                                 "loaded 0 frame " + Url("/inner") + " 400",
                                 "loaded 0 top " + Url("/framed") + " 400",
                                 "complete 0 " + Url("/framed"),
                             }));
  EXPECT_EQ(listener_.completed_ms, std::vector<int>{400});
  // The player hears of both documents in load order: the frame first, then the page itself, whose
  // path is T(FRAME[0]).
  ASSERT_EQ(player.paths.size(), 2u);
  EXPECT_NE(player.paths[0], "0 T(FRAME[0])");
  EXPECT_EQ(player.paths[1], "0 T(FRAME[0])");
  EXPECT_TRUE(WaitFor([&] { return tabs_->GetFirstTabTitle() == "有框架"; }));

  // A frame's own navigation keeps the tab's start and reaches no listener.
  listener_.calls.clear();
  tabs_->GetTabBrowserControl(0)->Call("Runtime.evaluate",
                                       {{"expression", "document.querySelector('iframe').src = '/inner2'"}});
  ASSERT_TRUE(WaitFor([&] { return !listener_.calls.empty(); }));
  // Counted from the tab's start, 2500 - 1000 = 1500; counting from the previous load would give
  // 1100.
  EXPECT_EQ(listener_.calls, std::vector<std::string>{"loaded 0 frame " + Url("/inner2") + " 1500"});
  // The player is a local of this test and ends before the fixture's strip, which must not keep
  // the pointer.
  tabs_->SetReplayPlayer(nullptr);
}

// The script sets the title after alert returns, so the title "after" proves that the box did not
// hold the page.
TEST_F(TabBrowserLive, AlertsGoThroughTheMessageBoxAndDoNotHoldUpThePage) {
  testing_support::MessageBoxRecorder boxes;
  server_.http().Get("/alert", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("<html><body><script>alert('页面的提示'); document.title = 'after';</script>"
                         "<a href='/report.bin' style='display:block;width:200px;height:100px;background:#00f'>"
                         "get</a></body></html>",
                         "text/html; charset=utf-8");
  });
  server_.Start();

  ASSERT_EQ(tabs_->AddBrowserTab(Url("/alert"), ""), 0);
  ASSERT_TRUE(WaitFor([&] { return tabs_->GetFirstTabTitle() == "after"; }));
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text, "页面的提示");
}

// The login box for a test: every question is recorded and answered with the
// chosen user and password, or cancelled.
class LoginAnswers : public LoginBoxService {
 public:
  // Installing returns the service in place before; the destructor puts it back, so later tests do
  // not reach this object.
  LoginAnswers() : previous_(InstallLoginBoxService(this)) {}
  ~LoginAnswers() override { InstallLoginBoxService(previous_); }
  LoginBoxAnswer Show(const LoginBoxRequest& request) override {
    asked.push_back(request);
    return answer;
  }
  // Left at its default in the first half of the login test, where that counts as a cancelled box.
  LoginBoxAnswer answer;
  std::vector<LoginBoxRequest> asked;

 private:
  LoginBoxService* previous_;
};

// A page behind HTTP authentication asks the program's login box; the
// answer goes to the browser, and a cancelled box shows the server's refusal.
TEST_F(TabBrowserLive, HttpLoginsAskTheProgramsLoginBox) {
  server_.http().Get("/private", [](const httplib::Request& request, httplib::Response& response) {
    // Basic credentials split at the first colon, so this match also covers a password that
    // contains one.
    if (request.get_header_value("Authorization") == "Basic Z3Vlc3Q6cGE6c3M=") {  // guest, pa:ss
      response.set_content("<html><head><title>inside</title></head><body>in</body></html>", "text/html");
      return;
    }
    response.status = 401;
    response.set_header("WWW-Authenticate", "Basic realm=\"Kestrin test\"");
    response.set_content("<html><head><title>refused</title></head><body>no</body></html>", "text/html");
  });
  server_.Start();
  LoginAnswers box;

  ASSERT_EQ(tabs_->AddBrowserTab(Url("/private"), ""), 0);
  ASSERT_TRUE(WaitFor([&] { return tabs_->GetFirstTabTitle() == "refused"; }));
  ASSERT_EQ(box.asked.size(), 1u);
  EXPECT_EQ(box.asked[0].realm, "Kestrin test");
  EXPECT_EQ(box.asked[0].site, Url(""));
  EXPECT_FALSE(box.asked[0].proxy);

  // The second attempt uses a new tab, and the cleared log lets the count below cover that attempt
  // alone.
  box.answer = {true, "guest", "pa:ss"};
  tabs_->RemoveAllTabs();
  listener_.calls.clear();
  ASSERT_EQ(tabs_->AddBrowserTab(Url("/private"), ""), 0);
  ASSERT_TRUE(WaitFor([&] { return tabs_->GetFirstTabTitle() == "inside"; }));
  // One question from each attempt: the accepted login leads to no third one.
  EXPECT_EQ(box.asked.size(), 2u);
  // The request made again with the login is no navigation of its own.
  EXPECT_EQ(std::count(listener_.calls.begin(), listener_.calls.end(), "navigate 0 " + Url("/private")), 1);
}

TEST_F(TabBrowserLive, ADownloadLinkLeavesNoFile) {
  testing_support::MessageBoxRecorder boxes;
  server_.http().Get("/link", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("<html><body><a href='/report.bin' style='display:block;width:200px;height:100px;"
                         "background:#00f'>get</a></body></html>",
                         "text/html; charset=utf-8");
  });
  server_.http().Get("/report.bin", [](const httplib::Request&, httplib::Response& response) {
    response.set_header("Content-Disposition", "attachment; filename=report.bin");
    response.set_content(std::string(4096, 'x'), "application/octet-stream");
  });
  server_.Page("/plain", ColourPage("#ffffff"));
  server_.Start();
  ASSERT_EQ(tabs_->AddBrowserTab(Url("/link"), ""), 0);

  manager_.UpdateLayout();
  ASSERT_TRUE(WaitForCall("complete 0 " + Url("/link")));
  ASSERT_TRUE(WaitForScreen(50, kTitlesHeight + 50, 0x0000FF));
  Click({50, kTitlesHeight + 50});
  // The document request waits for the listener, on the main loop.
  ASSERT_TRUE(WaitFor([&] { return server_.CountRequests("/report.bin") > 0; }));
  // The page is still there and goes on working.
  ASSERT_TRUE(tabs_->NavigateTab(0, Url("/plain"), ""));
  ASSERT_TRUE(WaitForCall("complete 0 " + Url("/plain")));
  const char* home = std::getenv("HOME");
  ASSERT_NE(home, nullptr);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(home)) {
    // Looks for "report" anywhere in the name, so a renamed copy such as "report (1).bin" would be
    // caught too.
    EXPECT_EQ(entry.path().filename().string().find("report"), std::string::npos) << entry.path();
  }
}

TEST_F(TabBrowserLive, WholePagePicturesHaveThePageInPlace) {
  // The document is larger than the 800 by 600 window in both directions, and each coloured square
  // lies outside it: red at y 2500, blue at x 900. A picture of the visible part alone would miss
  // them.
  server_.Page("/long",
               "<!DOCTYPE html><html><body style='margin:0;width:1000px;height:3000px;position:relative'>"
               "<div style='position:absolute;left:100px;top:2500px;width:50px;height:50px;background:#ff0000'></div>"
               "<div style='position:absolute;left:900px;top:100px;width:50px;height:50px;background:#0000ff'></div>"
               "</body></html>");
  server_.Page("/wrapper", "<html><body style='margin:0'><iframe src='/long' style='position:fixed;left:0;top:0;"
                          "width:100%;height:100%;border:0'></iframe></body></html>");
  server_.Page("/huge", "<html><body style='margin:0;width:1000px;height:200000px'>tall</body></html>");
  server_.Start();
  EXPECT_EQ(tabs_->CaptureWholePage(), nullptr);  // no tab

  ASSERT_EQ(tabs_->AddBrowserTab("", ""), 0);
  EXPECT_EQ(tabs_->CaptureWholePage(), nullptr) << "a blank page";

  ASSERT_TRUE(tabs_->NavigateTab(0, Url("/long"), ""));
  ASSERT_TRUE(WaitForCall("complete 0 " + Url("/long")));
  std::unique_ptr<image::Bitmap> picture = tabs_->CaptureWholePage();
  ASSERT_NE(picture, nullptr);
  // ASSERT, because rgb reads raw rows and a smaller picture would be read past its end.
  ASSERT_EQ(picture->width(), 1000);
  ASSERT_EQ(picture->height(), 3000);
  // Packs three bytes per pixel, red first, into 0xRRGGBB for Near. It captures the pointer
  // variable by reference, so after the next capture it reads the new picture.
  auto rgb = [&](int x, int y) {
    const uint8_t* p = picture->row(y) + x * 3;
    return (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
  };
  // The samples are the centres of the squares: 100 + 25 and 2500 + 25 for red, 900 + 25 and 100 +
  // 25 for blue.
  EXPECT_TRUE(Near(rgb(125, 2525), 0xFF0000));
  EXPECT_TRUE(Near(rgb(925, 125), 0x0000FF));
  EXPECT_TRUE(Near(rgb(500, 1500), 0xFFFFFF));

  // A page that only wraps a frame is as large as the frame's document,
  // and the frame fills the picture as it would fill a window that large.
  ASSERT_TRUE(tabs_->NavigateTab(0, Url("/wrapper"), ""));
  ASSERT_TRUE(WaitForCall("complete 0 " + Url("/wrapper")));
  picture = tabs_->CaptureWholePage();
  ASSERT_NE(picture, nullptr);
  ASSERT_EQ(picture->width(), 1000);
  ASSERT_EQ(picture->height(), 3000);
  EXPECT_TRUE(Near(rgb(125, 2525), 0xFF0000));
  EXPECT_TRUE(Near(rgb(925, 125), 0x0000FF));

  ASSERT_TRUE(tabs_->NavigateTab(0, Url("/huge"), ""));
  ASSERT_TRUE(WaitForCall("complete 0 " + Url("/huge")));
  // 1000 by 200000 is 200 million pixels, 600 MB at three bytes each.
  EXPECT_EQ(tabs_->CaptureWholePage(), nullptr) << "too large for a picture";
}

TEST_F(TabBrowserLive, EventsOfARemovedTabAreDropped) {
  listener_ = RecordingListener(tabs_);
  // A clock that stands still makes each measured time 0, which the expected log relies on.
  tabs_->SetTickSource([] { return 7u; });
  // Asks for a new title every millisecond, so events are likely to be waiting whenever the tab is
  // removed.
  server_.Page("/busy", "<html><body><iframe src='/plain'></iframe><script>var n = 0;"
                        "setInterval(function() { document.title = 'busy ' + (++n); }, 1);</script></body></html>");
  server_.Page("/plain", ColourPage("#ffffff"));
  server_.Start();

  ASSERT_EQ(tabs_->AddBrowserTab(Url("/busy"), ""), 0);
  ASSERT_EQ(tabs_->AddBrowserTab(Url("/plain"), ""), 1);
  manager_.UpdateLayout();
  ASSERT_TRUE(WaitForCall("complete 0 " + Url("/busy")));
  // The second tab's own load is over before the log starts afresh.
  ASSERT_TRUE(WaitForCall("complete 1 " + Url("/plain")));
  ASSERT_TRUE(WaitFor([&] { return tabs_->GetFirstTabTitle().starts_with("busy"); }));
  // The busy page keeps sending; its tab goes while its events are queued.
  ASSERT_TRUE(tabs_->RemoveTab(0));
  // The former second tab is now tab 0. A late event of the busy page delivered by its old index
  // would land in this log or in that tab's title.
  listener_.calls.clear();
  // The query makes this address differ from the first load of /plain, so the expected entries can
  // come from this navigation alone.
  ASSERT_TRUE(tabs_->NavigateTab(0, Url("/plain?again"), ""));
  ASSERT_TRUE(WaitForCall("complete 0 " + Url("/plain?again")));
  EXPECT_EQ(listener_.calls, (std::vector<std::string>{"navigate 0 " + Url("/plain?again"),
                                                        "loaded 0 top " + Url("/plain?again") + " 0",
                                                        "complete 0 " + Url("/plain?again")}));
  EXPECT_EQ(tabs_->GetFirstTabTitle().find("busy"), std::string::npos);
}

TEST_F(TabBrowserLive, KeysReachTheFocusedPageAndTheWheelScrollsIt) {
  server_.Page("/form", "<!DOCTYPE html><html><body style='margin:0;height:5000px'>"
                        "<input id='q' style='display:block;width:300px;height:40px'></body></html>");
  server_.Start();
  ASSERT_EQ(tabs_->AddBrowserTab(Url("/form"), ""), 0);
  manager_.UpdateLayout();
  ASSERT_TRUE(WaitForCall("complete 0 " + Url("/form")));
  ASSERT_TRUE(WaitFor([&] { return tabs_->GetTabWebBrowser(0)->GetFrameCount() > 0; }));
  auto page_value = [&](const char* expression) {
    return tabs_->GetTabBrowserControl(0)->Call("Runtime.evaluate", {{"expression", expression}, {"returnByValue", true}})
        .result["result"]["value"];
  };
  auto type = [&](int key, char character) {
    manager_.HandleInput({DuiLib::InputKind::KeyDown, {}, key});
    manager_.HandleInput({DuiLib::InputKind::Char, {}, 0, static_cast<uint32_t>(character)});
    manager_.HandleInput({DuiLib::InputKind::KeyUp, {}, key});
  };

  // Before the page has the kit's focus, keys go nowhere.
  manager_.SetFocus(nullptr);
  // The value expected further down is exactly "ab", with no trace of this key.
  type('X', 'x');
  // Page point (100, 20) lies in the 300 by 40 input, so one click gives the page the kit's focus
  // and the input the page's.
  Click({100, kTitlesHeight + 20});
  type('A', 'a');
  type('B', 'b');
  ASSERT_TRUE(WaitFor([&] { return page_value("document.getElementById('q').value") == "ab"; }));

  manager_.HandleInput({DuiLib::InputKind::Wheel, {400, 300}, 0, 0, 0, -120});
  EXPECT_TRUE(WaitFor([&] { return page_value("window.scrollY").get<double>() > 0; }));
}

TEST_F(TabBrowserLive, BrowserOptionsReachTheNextDocumentOfTheCurrentTab) {
  server_.Page("/scripted", "<html><head><title>static</title></head>"
                            "<body><script>document.title = 'scripted';</script></body></html>");
  server_.Start();
  BrowserOptions options;
  options.SetRunJavaOption(false);
  // The listener keeps a pointer, so the change made further down is seen without setting it
  // again.
  listener_.options = &options;
  ASSERT_EQ(tabs_->AddBrowserTab(Url("/scripted"), ""), 0);
  ASSERT_TRUE(WaitForCall("complete 0 " + Url("/scripted")));
  EXPECT_TRUE(WaitFor([&] { return tabs_->GetFirstTabTitle() == "static"; }));
  EXPECT_FALSE(tabs_->GetTabWebBrowser(0)->GetSite()->run_scripts());

  options.SetRunJavaOption(true);
  listener_.calls.clear();
  ASSERT_TRUE(tabs_->NavigateTab(0, Url("/scripted?again"), ""));
  ASSERT_TRUE(WaitForCall("complete 0 " + Url("/scripted?again")));
  EXPECT_TRUE(WaitFor([&] { return tabs_->GetFirstTabTitle() == "scripted"; }));
}

TEST_F(TabBrowserLive, AListenerMayRemoveTheReportingTab) {
  server_.Page("/plain", ColourPage("#ffffff"));
  server_.Start();
  // Records the call first, then removes the tab from inside the callback, while the strip is
  // still reporting on it.
  struct Remover : RecordingListener {
    using RecordingListener::RecordingListener;
    void OnDocumentComplete(int tab, const std::string& address, int milliseconds) override {
      RecordingListener::OnDocumentComplete(tab, address, milliseconds);
      owner->RemoveTab(tab);
    }
    TabBrowser* owner = nullptr;
  } remover(tabs_);
  remover.owner = tabs_;
  tabs_->SetBrowserListener(&remover);
  ASSERT_EQ(tabs_->AddBrowserTab(Url("/plain"), ""), 0);
  ASSERT_TRUE(WaitFor([&] { return remover.Saw("removed 0"); }));
  EXPECT_EQ(tabs_->GetTabCount(), 0);
  EXPECT_EQ(tabs_->GetCurrentIndex(), -1);
}

}  // namespace
}  // namespace capture
