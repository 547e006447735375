// The browser layer against Debian's Chromium and a server on 127.0.0.1.

#include "browser/browser.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <future>
#include <thread>

#include "browser/json_fields.h"
#include "browser/monotonic_clock.h"
#include "browser/testing/browser_fixture.h"
#include "testing/test_home.h"

namespace browser {
namespace {

using namespace std::chrono_literals;
using browser_testing::kPatience;
using browser_testing::LocalServer;
using browser_testing::RunMainLoopUntil;

class RecordingListener : public browser_testing::FrameLoadRecorder {
 public:
  std::vector<std::string> navigations;
  std::string cancel_containing = "\x01";  // cancels navigations whose address holds this
  std::vector<std::string> titles;
  std::vector<std::string> gone;
  std::vector<std::string> errors;
  std::vector<std::pair<std::string, bool>> windows;  // url, user gesture
  bool accept_windows = false;
  RecordingListener* window_listener = nullptr;
  std::vector<std::unique_ptr<Tab>> accepted;
  std::vector<JavaScriptDialog> dialogs;
  std::string prompt_answer = "typed";

  // Per navigation asked about: the browser's stamp of its issue, and our
  // clock's reading when the question came.
  std::vector<std::pair<double, double>> issued_and_asked;

  void OnBeforeNavigate(Tab& tab, const std::string& url, bool* cancel) override {
    issued_and_asked.emplace_back(tab.navigation_issued_at(), MonotonicSeconds());
    navigations.push_back(url);
    *cancel = url.find(cancel_containing) != std::string::npos;
  }
  void OnNavigateError(Tab&, const std::string&, const std::string& error) override { errors.push_back(error); }
  void OnTitleChanged(Tab&, const std::string& title) override { titles.push_back(title); }
  void OnTabGone(Tab&, const std::string& reason) override { gone.push_back(reason); }
  void OnNewWindow(Tab&, NewWindowRequest& request) override {
    windows.emplace_back(request.url(), request.user_gesture());
    if (accept_windows) accepted.push_back(request.Accept(window_listener));
  }
  DialogAnswer OnJavaScriptDialog(Tab&, const JavaScriptDialog& dialog) override {
    dialogs.push_back(dialog);
    return {true, prompt_answer};
  }

  bool HasTitle(const std::string& title) const {
    return std::find(titles.begin(), titles.end(), title) != titles.end();
  }
};

class BrowserTest : public browser_testing::SharedBrowserTabTest<RecordingListener> {
 protected:
  nlohmann::json Evaluate(const std::string& function, nlohmann::json arguments = nlohmann::json::array()) {
    Reply reply = tab_->CallFunction("", function, arguments);
    EXPECT_TRUE(reply.ok()) << reply.error;
    return reply.result["value"];
  }
};

TEST_F(BrowserTest, NavigationReportsItsStepsWithTheTopFrameLoadedLast) {
  server_.Page("/inner", "<html><body>inner</body></html>");
  server_.Page("/outer", "<html><head><title>Outer page</title></head><body><iframe src='/inner'></iframe></body></html>");
  server_.Start();
  Load("/outer");

  EXPECT_EQ(listener_.navigations, std::vector<std::string>{server_.Url("/outer")});  // frames are not asked
  ASSERT_EQ(listener_.loaded.size(), 2u);
  EXPECT_EQ(listener_.loaded[0].url, server_.Url("/inner"));
  EXPECT_FALSE(listener_.loaded[0].is_top);
  EXPECT_EQ(listener_.loaded[1].frame_id, tab_->id());
  EXPECT_EQ(tab_->url(), server_.Url("/outer"));
  EXPECT_TRUE(RunMainLoopUntil([&] { return listener_.HasTitle("Outer page"); }));
}

// The browser stamps a navigation's issue and its load event on our
// monotonic clock: each stamp lies between our readings around it. (The
// real-time clock is some 10^9 s off; a raw or boot-time clock would drift
// from it.)
TEST_F(BrowserTest, TheBrowsersStampsOfANavigationAreOnOurMonotonicClock) {
  server_.Page("/stamped", "<html><body><img src='/late.png'></body></html>");
  server_.http().Get("/late.png", [](const httplib::Request&, httplib::Response& response) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the load event waits for it
    response.set_content("x", "image/png");
  });
  server_.Start();
  const double before = MonotonicSeconds();
  Load("/stamped");
  const double after = MonotonicSeconds();

  ASSERT_EQ(listener_.issued_and_asked.size(), 1u);
  const auto [issued, asked] = listener_.issued_and_asked[0];
  EXPECT_LE(before, issued);
  EXPECT_LE(issued, asked);
  ASSERT_FALSE(listener_.loaded.empty());
  const FrameInfo& top = listener_.loaded.back();
  ASSERT_TRUE(top.is_top);
  EXPECT_LE(asked, top.load_event_at) << "the load event waits for the answer to the question";
  EXPECT_LE(top.load_event_at, after);
  EXPECT_EQ(tab_->load_event_at(), top.load_event_at);
  EXPECT_EQ(tab_->navigation_issued_at(), issued);
}

TEST_F(BrowserTest, CancelledNavigationNeverReachesTheServer) {
  server_.Page("/start", "<html><body><a id='go' href='/forbidden'>go</a></body></html>");
  server_.Page("/forbidden", "no");
  server_.Page("/allowed", "yes");
  server_.Start();
  Load("/start");
  listener_.cancel_containing = "/forbidden";

  // Both a navigation asked by the program and one started by the page.
  ASSERT_TRUE(tab_->Navigate(server_.Url("/forbidden")));
  ASSERT_TRUE(RunMainLoopUntil([&] { return listener_.navigations.size() == 2; }));
  Evaluate("function() { document.getElementById('go').click(); }");
  ASSERT_TRUE(RunMainLoopUntil([&] { return listener_.navigations.size() == 3; }));
  Load("/allowed");
  EXPECT_EQ(server_.CountRequests("/forbidden"), 0);
  EXPECT_TRUE(listener_.errors.empty());
}

TEST_F(BrowserTest, NewWindowsArrivePausedAndCanBeVetoedOrAccepted) {
  server_.Page("/opener",
               "<html><body style='margin:0'>"
               "<a href='/popup' target='_blank' style='display:block;width:300px;height:300px'>open</a>"
               "</body></html>");
  server_.Page("/popup", "<html><head><title>Popup</title></head><body>popup</body></html>");
  server_.Page("/scripted", "<html><body><script>window.open('/popup2')</script></body></html>");
  server_.Page("/popup2", "second");
  server_.Start();
  Load("/opener");

  MouseInput click{"mousePressed", 100, 100};
  auto Click = [&] {
    click.type = "mousePressed";
    ASSERT_TRUE(tab_->DispatchMouse(click).ok());
    click.type = "mouseReleased";
    ASSERT_TRUE(tab_->DispatchMouse(click).ok());
  };
  Click();
  ASSERT_TRUE(RunMainLoopUntil([&] { return listener_.windows.size() == 1; }));
  EXPECT_EQ(listener_.windows[0], std::make_pair(server_.Url("/popup"), true));

  RecordingListener popup_listener;
  listener_.accept_windows = true;
  listener_.window_listener = &popup_listener;
  Click();
  ASSERT_TRUE(RunMainLoopUntil([&] { return popup_listener.TopLoaded(server_.Url("/popup")); }));
  // The vetoed window never ran: only the accepted one asked for the page.
  EXPECT_EQ(server_.CountRequests("/popup"), 1);
  EXPECT_EQ(popup_listener.navigations, std::vector<std::string>{server_.Url("/popup")});

  listener_.accept_windows = false;
  Load("/scripted");
  ASSERT_TRUE(RunMainLoopUntil([&] { return listener_.windows.size() == 3; }));
  EXPECT_EQ(listener_.windows[2], std::make_pair(server_.Url("/popup2"), false));
}

// A handle shared for calls from another thread (as a page's pictures are
// taken) outlives its tab: a call made once the tab is being closed fails
// at once, although the browser answers no command sent to a page it is
// closing.
TEST_F(BrowserTest, ASharedHandlesCallFailsAtOnceOnceItsTabIsClosed) {
  server_.Page("/shared", "<html><body>shared</body></html>");
  server_.Start();
  Load("/shared");
  std::shared_ptr<browser::Tab> shared = tab_->ShareForCalls();
  EXPECT_TRUE(shared->Call("Runtime.evaluate", {{"expression", "1 + 1"}}).ok());
  tab_.reset();
  for (int i = 0; i < 2; ++i) {
    const Reply reply = shared->Call("Runtime.evaluate", {{"expression", "1 + 1"}});
    EXPECT_EQ(reply.error, "the page was closed") << i;
  }
}

TEST_F(BrowserTest, DialogsAreAnsweredByTheListener) {
  server_.Page("/dialogs",
               "<html><body><script>"
               "var yes = confirm('Sure?'); var text = prompt('Name?', 'dflt'); alert('done');"
               "document.title = yes + ':' + text;"
               "</script></body></html>");
  server_.Start();
  Load("/dialogs");
  ASSERT_TRUE(RunMainLoopUntil([&] { return listener_.HasTitle("true:typed"); }));
  ASSERT_EQ(listener_.dialogs.size(), 3u);
  EXPECT_EQ(listener_.dialogs[0].type, "confirm");
  EXPECT_EQ(listener_.dialogs[0].message, "Sure?");
  EXPECT_EQ(listener_.dialogs[1].default_prompt, "dflt");
  EXPECT_EQ(listener_.dialogs[2].type, "alert");
}

// The window's thread asks the page for its document while the page waits
// for that very thread (a navigation to let go on, a dialog to answer): the
// call gives up at once instead of at its time-out, and the page goes on as
// soon as the thread is free again.
TEST_F(BrowserTest, ACallOnTheMainLoopsThreadNeverWaitsForAPageWaitingForThatThread) {
  server_.Page("/start", "<html><body>start</body></html>");
  server_.Page("/next", "<html><head><title>next</title></head><body>next</body></html>");
  server_.Start();
  const struct {
    const char* name;
    std::function<void()> make_page_wait;
    std::function<bool()> went_on;
  } cases[] = {
      {"navigation", [&] { ASSERT_TRUE(tab_->Navigate(server_.Url("/next"))); },
       [&] { return listener_.HasTitle("next"); }},
      {"dialog",
       [&] { ASSERT_TRUE(tab_->PostFunction("", "function() { alert('wait'); document.title = 'answered'; }", {})); },
       [&] { return !listener_.dialogs.empty() && Evaluate("function() { return document.title; }") == "answered"; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Load("/start");
    c.make_page_wait();
    // Each call gave up because the page waits for this thread, not at its time-out.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(tab_->GetDocument(20s).error, "the page waits for an answer of this thread");
    EXPECT_TRUE(RunMainLoopUntil(c.went_on));
  }
}

// The first node named name (upper case) in a DOM.getDocument tree.
const nlohmann::json* FindNode(const nlohmann::json& node, const std::string& name) {
  if (node.value("nodeName", "") == name) return &node;
  for (const char* list : {"children", "contentDocument"}) {
    if (!node.contains(list)) continue;
    const nlohmann::json& children = node[list];
    if (children.is_object()) {
      if (auto* found = FindNode(children, name)) return found;
    } else {
      for (const nlohmann::json& child : children) {
        if (auto* found = FindNode(child, name)) return found;
      }
    }
  }
  return nullptr;
}

TEST_F(BrowserTest, DocumentReachesFramesAndCallsTakePageDataOnlyAsArguments) {
  server_.Page("/framed", "<html><body><textarea id='deep'>in frame</textarea></body></html>");
  server_.Page("/doc",
               "<html><body><input id='field' value='old'><iframe src='/framed'></iframe>"
               "<script>document.title = 'ran'</script></body></html>");
  server_.Start();
  ASSERT_TRUE(tab_->SetScriptsEnabled(false).ok());
  Load("/doc");

  Reply document = tab_->GetDocument();
  ASSERT_TRUE(document.ok()) << document.error;
  const nlohmann::json* deep = FindNode(document.result["root"], "TEXTAREA");
  ASSERT_NE(deep, nullptr) << "pierce must reach the frame's document";
  const nlohmann::json* field = FindNode(document.result["root"], "INPUT");
  ASSERT_NE(field, nullptr);

  // A value that would break out of any script text it was pasted into.
  const std::string tricky = "x'); document.title='injected'; ('\"</script>";
  Reply set = tab_->CallFunction("", "function(v) { this.value = v; return this.value; }", {tricky},
                                 field->at("backendNodeId").get<int>());
  ASSERT_TRUE(set.ok()) << set.error;
  EXPECT_EQ(set.result["value"], tricky);
  EXPECT_EQ(Evaluate("function() { return document.title; }"), "");  // the page's script stayed off

  Reply thrown = tab_->CallFunction("", "function() { throw new Error('boom'); }", {});
  EXPECT_NE(thrown.error.find("boom"), std::string::npos);
  ASSERT_TRUE(tab_->SetScriptsEnabled(true).ok());
}

TEST_F(BrowserTest, OptionsChangeTheRequestsOfTheNextPages) {
  server_.Page("/plain", "<html><body>plain</body></html>");
  server_.http().Get("/cached", [](const httplib::Request&, httplib::Response& response) {
    response.set_header("Cache-Control", "max-age=3600");
    response.set_content("<html><body>cached</body></html>", "text/html");
  });
  server_.Start();
  ASSERT_TRUE(tab_->SetExtraHeaders({{"X-Probe", "one"}}).ok());
  Load("/plain");
  ASSERT_TRUE(tab_->SetExtraHeaders({}).ok());
  Load("/cached");
  Load("/plain");
  Load("/cached");  // from the cache
  ASSERT_TRUE(tab_->SetCacheDisabled(true).ok());
  Load("/plain");
  Load("/cached");
  ASSERT_TRUE(tab_->SetCacheDisabled(false).ok());

  std::vector<LocalServer::Seen> seen = server_.Requests();
  ASSERT_GE(seen.size(), 2u);
  EXPECT_EQ(seen[0].path, "/plain");
  auto probe = seen[0].headers.find("X-Probe");
  ASSERT_NE(probe, seen[0].headers.end());
  EXPECT_EQ(probe->second, "one");
  // The first page's icon may come after it loaded, still with its header.
  for (size_t i = 1; i < seen.size(); ++i) {
    if (seen[i].path == "/favicon.ico") continue;
    EXPECT_FALSE(seen[i].headers.count("X-Probe")) << seen[i].path;
  }
  EXPECT_EQ(server_.CountRequests("/cached"), 2);
}

TEST_F(BrowserTest, ClearingCookiesAndCacheForgetsWhatEarlierPagesLeft) {
  server_.http().Get("/set", [](const httplib::Request&, httplib::Response& response) {
    response.set_header("Set-Cookie", "visit=1; Max-Age=3600");
    response.set_header("Cache-Control", "max-age=3600");
    response.set_content("<html><body>set</body></html>", "text/html");
  });
  server_.Page("/check", "<html><body>check</body></html>");
  server_.Start();
  Load("/set");
  Load("/check");
  ASSERT_TRUE(tab_->ClearBrowserCookies().ok());
  ASSERT_TRUE(tab_->ClearBrowserCache().ok());
  Load("/check");
  Load("/set");  // asked again: the cached copy is gone

  std::vector<std::string> cookies;
  for (const auto& seen : server_.Requests()) {
    if (seen.path != "/check") continue;
    auto it = seen.headers.find("Cookie");
    cookies.push_back(it == seen.headers.end() ? "" : it->second);
  }
  EXPECT_EQ(cookies, (std::vector<std::string>{"visit=1", ""}));
  EXPECT_EQ(server_.CountRequests("/set"), 2);
}

TEST_F(BrowserTest, KeysAndMouseReachThePage) {
  server_.Page("/form", "<html><body style='margin:0'><input id='f' style='width:200px;height:40px'></body></html>");
  server_.Start();
  Load("/form");
  for (const char* type : {"mousePressed", "mouseReleased"}) {
    ASSERT_TRUE(tab_->DispatchMouse({type, 20, 20}).ok());
  }
  for (const char* letter : {"a", "B"}) {
    KeyInput key;
    key.type = "keyDown";
    key.text = letter;
    key.key = letter;
    ASSERT_TRUE(tab_->DispatchKey(key).ok());
    key.type = "keyUp";
    key.text.clear();
    ASSERT_TRUE(tab_->DispatchKey(key).ok());
  }
  EXPECT_EQ(Evaluate("function() { return document.getElementById('f').value; }"), "aB");
}

TEST_F(BrowserTest, WholePagePictureShowsWhatThePageDrewBeyondTheViewport) {
  server_.Page("/tall",
               "<html><body style='margin:0;width:1000px;height:3000px;background:#fff'>"
               "<div style='position:absolute;left:0;top:2000px;width:1000px;height:100px;background:#ff0000'></div>"
               "</body></html>");
  server_.Start();
  Load("/tall");
  int width = 0, height = 0;
  ASSERT_TRUE(tab_->GetContentSize(&width, &height));
  EXPECT_EQ(height, 3000);
  std::string error;
  auto png = tab_->CapturePicture(PageArea{0, 0, 1000, 3000}, &error);
  ASSERT_TRUE(png) << error;
  browser_testing::Picture picture = browser_testing::DecodePng(*png);
  ASSERT_EQ(picture.width, 1000);
  ASSERT_EQ(picture.height, 3000);
  EXPECT_EQ(picture.At(500, 2050), 0xFF0000u);
  EXPECT_EQ(picture.At(500, 1950), 0xFFFFFFu);
  EXPECT_EQ(picture.At(500, 2150), 0xFFFFFFu);
}

TEST_F(BrowserTest, ScreencastFramesShowThePageAsItPaints) {
  server_.Page("/green", "<html><body style='margin:0;background:#00ff00'></body></html>");
  server_.Start();
  Load("/green");
  struct FrameListener : RecordingListener {
    std::vector<ScreencastFrame> frames;
    void OnScreencastFrame(Tab&, const ScreencastFrame& frame) override { frames.push_back(frame); }
  } frames;
  tab_->SetListener(&frames);
  ScreencastSettings settings;
  settings.format = "png";
  ASSERT_TRUE(tab_->StartScreencast(settings).ok());
  ASSERT_TRUE(RunMainLoopUntil([&] { return !frames.frames.empty(); }));
  ASSERT_TRUE(tab_->StopScreencast().ok());
  tab_->SetListener(&listener_);
  browser_testing::Picture picture = browser_testing::DecodePng(frames.frames[0].image);
  ASSERT_GT(picture.width, 0);
  EXPECT_EQ(picture.At(picture.width / 2, picture.height / 2), 0x00FF00u);
  EXPECT_GT(frames.frames[0].device_width, 0);
}

TEST(BrowserLifeTest, KillingChromiumEndsWaitingCallsAndReportsTheTabGone) {
  LocalServer server;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  server.Page("/loading", "<html><body><img src='/never'></body></html>");
  std::atomic<bool> requested{false};
  server.http().Get("/never", [&, released](const httplib::Request&, httplib::Response& response) {
    requested = true;
    g_main_context_wakeup(nullptr);
    released.wait();
    response.set_content("", "image/png");
  });
  server.Start();
  std::string error;
  auto browser = Browser::Launch({}, &error);
  ASSERT_NE(browser, nullptr) << error;
  RecordingListener listener;
  auto tab = browser->OpenTab(&listener, &error);
  ASSERT_NE(tab, nullptr) << error;
  ASSERT_TRUE(tab->Navigate(server.Url("/loading")));
  ASSERT_TRUE(RunMainLoopUntil([&] { return requested.load(); }));

  // A call that can only end when the page answers, which it never does.
  auto waiting = std::async(std::launch::async, [&] {
    return tab->CallFunction("", "function() { return new Promise(() => {}); }", {}, std::nullopt, kPatience);
  });
  ASSERT_EQ(::kill(browser->process_id(), SIGKILL), 0);
  Reply reply = waiting.get();
  // The call ended with the browser, not at its time-out.
  EXPECT_FALSE(reply.ok());
  EXPECT_FALSE(browser->IsRunning());
  EXPECT_EQ(reply.error, browser->CloseReason());
  EXPECT_TRUE(RunMainLoopUntil([&] { return !listener.gone.empty(); }));
  EXPECT_FALSE(tab->Stop().ok());
  EXPECT_FALSE(tab->Navigate(server.Url("/loading")));
  release.set_value();
  tab.reset();
}

int PageTargets(Browser& browser) {
  Reply targets = browser.Call("Target.getTargets", {});
  EXPECT_TRUE(targets.ok()) << targets.error;
  int pages = 0;
  for (const auto& info : targets.result["targetInfos"]) pages += info["type"] == "page";
  return pages;
}

// The tab kept ready is handed out at once; the next one is made only once
// the page of the tab handed out has loaded (or that tab is gone), so that
// making it never takes the browser's time from that page.
TEST(BrowserLifeTest, TheNextSpareTabWaitsForThePageOfTheOneHandedOut) {
  LocalServer server;
  server.Page("/page", "<html><body>page</body></html>");
  server.Start();
  std::string error;
  auto browser = Browser::Launch({}, &error);
  ASSERT_NE(browser, nullptr) << error;
  browser->KeepSpareTab(true);
  ASSERT_TRUE(RunMainLoopUntil([&] { return !browser->SpareTabPending(); }));
  const int pages = PageTargets(*browser);

  browser_testing::FrameLoadRecorder recorder;
  auto tab = browser->OpenTab(&recorder, &error);
  ASSERT_NE(tab, nullptr) << error;
  EXPECT_TRUE(browser->SpareTabPending());
  // The browser takes its commands in order: a spare asked for before this
  // question would be among the pages by now.
  EXPECT_EQ(PageTargets(*browser), pages) << "the spare was handed out, none made yet";
  ASSERT_TRUE(browser_testing::LoadPage(*tab, recorder, server.Url("/page")));
  ASSERT_TRUE(RunMainLoopUntil([&] { return !browser->SpareTabPending(); }));
  EXPECT_EQ(PageTargets(*browser), pages + 1);

  // A tab that goes before it loaded a page leaves nothing to wait for.
  auto unused = browser->OpenTab(&recorder, &error);
  ASSERT_NE(unused, nullptr) << error;
  EXPECT_TRUE(browser->SpareTabPending());
  unused.reset();
  EXPECT_TRUE(RunMainLoopUntil([&] { return !browser->SpareTabPending(); }));
}

// Requests the network events show, with the tab that made them and when the
// browser issued them.
struct IssuedRequests : NetworkListener {
  struct Request {
    std::string tab_id;
    std::string url;
    double issued_at;
  };
  std::mutex lock;
  std::vector<Request> requests;
  void OnNetworkEvent(const NetworkEvent& event) override {
    if (event.method != "Network.requestWillBeSent") return;
    std::lock_guard<std::mutex> guard(lock);
    requests.push_back({event.tab_id, StringField(Field(event.params, "request"), "url"),
                        NumberField(event.params, "timestamp")});
  }
  // Those of the tab issued after the time.
  int IssuedAfter(const std::string& tab_id, double time) {
    std::lock_guard<std::mutex> guard(lock);
    return static_cast<int>(std::count_if(requests.begin(), requests.end(), [&](const Request& request) {
      return request.tab_id == tab_id && request.issued_at > time;
    }));
  }
};

// Closing a page takes the time of the renderer every page shares: the page
// of a dropped tab is closed once the page that the next navigation loads
// has loaded. Until then it makes no request that the program would see.
// With nothing loading, it is closed at once.
TEST(BrowserLifeTest, ADroppedTabsPageIsClosedOnceTheNextPageHasLoaded) {
  LocalServer server;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<int> pings{0};
  server.Page("/pinging", "<html><body><script>setInterval(() => fetch('/ping'), 5);</script></body></html>");
  server.http().Get("/ping", [&](const httplib::Request&, httplib::Response& response) {
    ++pings;
    g_main_context_wakeup(nullptr);
    response.set_content("", "text/plain");
  });
  std::atomic<bool> slow_asked{false};
  server.http().Get("/slow", [&, released](const httplib::Request&, httplib::Response& response) {
    slow_asked = true;
    g_main_context_wakeup(nullptr);
    released.wait();
    response.set_content("<html><body>slow</body></html>", "text/html");
  });
  server.Start();
  std::string error;
  auto browser = Browser::Launch({}, &error);
  ASSERT_NE(browser, nullptr) << error;
  IssuedRequests seen;
  browser->SetNetworkListener(&seen);
  browser_testing::FrameLoadRecorder recorder;
  auto dropped = browser->OpenTab(&recorder, &error);
  ASSERT_NE(dropped, nullptr) << error;
  ASSERT_TRUE(browser_testing::LoadPage(*dropped, recorder, server.Url("/pinging")));
  ASSERT_TRUE(RunMainLoopUntil([&] { return pings >= 2; }));
  const std::string dropped_id = dropped->id();
  browser_testing::FrameLoadRecorder next_recorder;
  auto next = browser->OpenTab(&next_recorder, &error);
  ASSERT_NE(next, nullptr) << error;
  const int pages = PageTargets(*browser);

  // The program drops its tabs and then opens the next address, in one turn.
  dropped.reset();
  const double dropped_at = MonotonicSeconds();
  ASSERT_TRUE(next->Navigate(server.Url("/slow")));
  ASSERT_TRUE(RunMainLoopUntil([&] { return slow_asked.load(); }));
  EXPECT_TRUE(browser->ClosesPending());
  EXPECT_EQ(PageTargets(*browser), pages) << "closed while the next page loads";
  release.set_value();
  ASSERT_TRUE(RunMainLoopUntil([&] { return next_recorder.TopLoaded(server.Url("/slow")); }));
  ASSERT_TRUE(RunMainLoopUntil([&] { return !browser->ClosesPending(); }));
  EXPECT_EQ(PageTargets(*browser), pages - 1);
  EXPECT_EQ(seen.IssuedAfter(dropped_id, dropped_at), 0);

  next.reset();
  EXPECT_TRUE(browser->ClosesPending());
  ASSERT_TRUE(RunMainLoopUntil([&] { return !browser->ClosesPending(); }));
  EXPECT_EQ(PageTargets(*browser), pages - 2);
  browser->SetNetworkListener(nullptr);
}

TEST(BrowserLifeTest, ABrowserThatNeverAnswersFailsTheLaunchWithinItsTimeOut) {
  testing_support::TestHome home;
  std::filesystem::path silent = home.root() / "silent-browser";
  {
    std::ofstream script(silent);
    script << "#!/bin/sh\nexec sleep 600\n";
  }
  std::filesystem::permissions(silent, std::filesystem::perms::owner_all);
  LaunchSettings settings;
  settings.chromium.executable = silent;
  settings.start_timeout = 2s;
  std::string error;
  EXPECT_EQ(Browser::Launch(settings, &error), nullptr);
  // The launch gave up at its own time-out.
  EXPECT_NE(error.find("did not answer"), std::string::npos) << error;
  EXPECT_NE(error.find("within the time-out"), std::string::npos) << error;
}

}  // namespace
}  // namespace browser
