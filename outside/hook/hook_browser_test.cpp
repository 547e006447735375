// The stand-in over Debian's Chromium: real pages from a server on 127.0.0.1.

#include "outside/hook/hook_browser.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <future>

#include "browser/browser.h"
#include "browser/testing/browser_fixture.h"
#include "outside/hook/http_hook.h"
#include "outside/hook/network_elements.h"

namespace {

using browser_testing::LocalServer;
using browser_testing::RunMainLoopUntil;
using namespace std::chrono_literals;

// The fields stand in the order of the braced list in OnHttpElement, so moving or adding one means
// changing both. The texts are owned copies, because the record only points into strings of the
// element being delivered.
struct Element {
  int state, id, size, total, dns_flag, new_connection, start;
  std::string url, type, code, ip, request_header, response_header;
  int block, dns, connect, ssl, send, wait, receive;
  // Sums the seven phases in milliseconds: block 5, send 1, wait 320 and receive 4, with the
  // others 0, give 330.
  int Phases() const { return block + dns + connect + ssl + send + wait + receive; }
};

// Keeps a copy of every delivery, as the program's sink would.
class RecordingSink : public IHttpElementSink {
 public:
  // Runs on the browser's network delivery thread while the tests read on their own, hence the
  // lock. The wakeup follows its release, so a waiting condition can read the deliveries at once.
  int OnHttpElement(const _HttpHookElementA* e) override {
    {
      std::lock_guard<std::mutex> guard(lock_);
      deliveries_.push_back({e->state, e->id, e->download_size, e->library_value_44, e->dns_flag,
                             e->new_connection_flag, e->start_time, e->url, e->file_type, e->response_code,
                             e->server_ip, e->request_header, e->response_header, e->block_time, e->dns_time,
                             e->connect_time, e->ssl_time, e->send_time, e->wait_time, e->receive_time});
    }
    g_main_context_wakeup(nullptr);  // tests wait on the main loop
    return 0;
  }
  int OnHttpElement2(const _HttpHookElementA* e) override { return OnHttpElement(e); }

  // Returns a copy, so callers can walk it without the lock while more deliveries arrive.
  std::vector<Element> Deliveries() {
    std::lock_guard<std::mutex> guard(lock_);
    return deliveries_;
  }
  // The last delivery of each element, by id.
  std::map<int, Element> Latest() {
    std::map<int, Element> latest;
    // Deliveries are kept in arrival order, so a later state of an id replaces the earlier one.
    for (const Element& e : Deliveries()) latest[e.id] = e;
    return latest;
  }
  const Element* FinalFor(const std::string& url) {
    // The result points to one copy per thread, which the next successful call overwrites; use it
    // before asking for another URL.
    static thread_local Element found;
    for (auto& [id, e] : Latest()) {
      if (e.url == url && e.state >= hook_browser::kFinished) return &(found = e);
    }
    return nullptr;
  }

 private:
  std::mutex lock_;
  std::vector<Element> deliveries_;
};

struct PageListener : browser_testing::FrameLoadRecorder {
  std::function<void()> before_navigate;
  void OnBeforeNavigate(browser::Tab&, const std::string&, bool*) override {
    if (before_navigate) before_navigate();
  }
};

class HookBrowserTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    browser_ = browser::Browser::Launch({}, &error);
    ASSERT_NE(browser_, nullptr) << error;
    // HttpDetoursAttach fails without a browser, so it is set first. The sink is in place before
    // the tab opens, yet nothing reaches it until HttpHook_Init turns hooking on.
    hook_browser::UseBrowser(browser_.get());
    ASSERT_TRUE(HttpDetoursAttach());
    SetHttpHook(&sink_);
    tab_ = browser_->OpenTab(&listener_, &error);
    ASSERT_NE(tab_, nullptr) << error;
    // As the program does before every top-level navigation.
    listener_.before_navigate = [] {
      HttpHook_Release();
      HttpHook_Init();
    };
  }
  void TearDown() override {
    // Detaching comes first because it returns only once no delivery runs. The library then
    // forgets its borrowed browser before that is destroyed.
    HttpDetoursDetach();
    SetHttpHook(nullptr);
    tab_.reset();
    hook_browser::UseBrowser(nullptr);
    browser_.reset();
  }
  void Load(const std::string& path) {
    ASSERT_TRUE(browser_testing::LoadPage(*tab_, listener_, server_.Url(path))) << path;
  }

  // The server, sink and listener are declared before the browser and tab, so they outlive them.
  LocalServer server_;
  RecordingSink sink_;
  PageListener listener_;
  std::unique_ptr<browser::Browser> browser_;
  std::unique_ptr<browser::Tab> tab_;
};

TEST_F(HookBrowserTest, EveryRequestAndRedirectHopOfAPageBecomesOneCompleteElement) {
  server_.Page("/page",
               "<html><head><link rel='stylesheet' href='/style.css'><script src='/script.js'></script></head>"
               "<body><img src='/image.png'><img src='/moved.png'><img src='/missing.png'><img src='/slow.png'>"
               "<iframe src='/frame'></iframe></body></html>");
  server_.Page("/frame", "<html><body>frame</body></html>");
  server_.http().Get("/style.css", [](const httplib::Request&, httplib::Response& r) {
    r.set_content("body { color: black }", "text/css");
  });
  server_.http().Get("/script.js", [](const httplib::Request&, httplib::Response& r) {
    r.set_content("var x = 1;", "application/javascript");
  });
  const std::string png("\x89PNG\r\n\x1a\n", 8);
  server_.http().Get("/image.png", [png](const httplib::Request&, httplib::Response& r) { r.set_content(png, "image/png"); });
  server_.http().Get("/moved.png", [](const httplib::Request&, httplib::Response& r) {
    // The redirect makes two requests, so "/moved.png" and "/image2.png" each need an element of
    // their own.
    r.set_redirect("/image2.png");
    r.set_content("moved", "text/plain");
  });
  server_.http().Get("/image2.png", [png](const httplib::Request&, httplib::Response& r) { r.set_content(png, "image/png"); });
  server_.http().Get("/slow.png", [png](const httplib::Request&, httplib::Response& r) {
    // The server's delay under test, not a wait of the test.
    std::this_thread::sleep_for(320ms);
    r.set_content(png, "image/png");
  });
  server_.http().Get("/missing.png", [](const httplib::Request&, httplib::Response& r) {
    r.status = 404;
    r.set_content("not here", "text/plain");
  });
  server_.Start();
  Load("/page");
  const std::vector<std::string> paths = {"/page",      "/style.css",  "/script.js", "/image.png", "/moved.png",
                                          "/image2.png", "/missing.png", "/slow.png",  "/frame"};
  // Deliveries come on another thread, so the page may count as loaded before the last final
  // element has arrived.
  ASSERT_TRUE(RunMainLoopUntil([&] {
    for (const std::string& path : paths) {
      if (!sink_.FinalFor(server_.Url(path))) return false;
    }
    return true;
  }));

  std::map<std::string, int> elements_per_url;
  // Counts ids per URL, so a request split over two ids shows as 2 and one never delivered as 0.
  for (auto& [id, e] : sink_.Latest()) ++elements_per_url[e.url];
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    EXPECT_EQ(elements_per_url[server_.Url(path)], 1);
    const Element& e = *sink_.FinalFor(server_.Url(path));
    EXPECT_EQ(e.ip, "127.0.0.1");
    EXPECT_FALSE(e.type.empty());
    EXPECT_NE(e.request_header.find("GET " + path + " HTTP/1.1\r\n"), std::string::npos);
    EXPECT_NE(e.response_header.find("HTTP/1.1 " + e.code), std::string::npos);
    EXPECT_GT(e.size, 0);
    EXPECT_GE(e.start, 0);
    // From its issue on: Chromium's own time of the request (from its
    // network stack's first step) and, before it, the queueing in the block.
    // Whole milliseconds may lose one.
    EXPECT_GE(e.Phases(), e.total - 1);
    // With total 325, block 5 and a sum of 330, both checks hold: 330 is at least 324, and 325 is
    // at most 326.
    EXPECT_LE(e.Phases() - e.block, e.total + 1);
  }
  EXPECT_EQ(sink_.FinalFor(server_.Url("/page"))->start, 0) << "the page's document request is the origin";
  EXPECT_EQ(sink_.FinalFor(server_.Url("/moved.png"))->code, "302");
  EXPECT_EQ(sink_.FinalFor(server_.Url("/missing.png"))->code, "404");
  EXPECT_EQ(sink_.FinalFor(server_.Url("/style.css"))->type, "text/css");
  // The server's delay lies between the start of sending and the answer.
  // Chromium stamps the end of sending on its network thread, which on a
  // loaded machine runs late by any amount: what it is late moves from the
  // wait to the send, never out of both. Whole milliseconds may lose one.
  const Element& slow = *sink_.FinalFor(server_.Url("/slow.png"));
  EXPECT_GE(slow.send + slow.wait, 320 - 1) << "send " << slow.send << ", wait " << slow.wait;
}

TEST_F(HookBrowserTest, NothingOfAnEndedPeriodReachesTheSinkEvenStillLoading) {
  // If an assertion leaves the test early, destroying the promise also makes the future ready, so
  // the server's handler does not wait for ever.
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<bool> slow_requested{false};
  server_.Page("/first", "<html><body><img src='/held.png'></body></html>");
  server_.http().Get("/held.png", [&, released](const httplib::Request&, httplib::Response& r) {
    slow_requested = true;
    g_main_context_wakeup(nullptr);
    released.wait();
    r.set_content("x", "image/png");
  });
  server_.Start();
  // Load would wait for the whole page, which cannot finish while the image is held back.
  ASSERT_TRUE(tab_->Navigate(server_.Url("/first")));
  ASSERT_TRUE(RunMainLoopUntil([&] { return slow_requested.load(); }));
  const std::string held = server_.Url("/held.png");
  auto held_deliveries = [&] {
    int count = 0;
    for (const Element& e : sink_.Deliveries()) count += e.url == held;
    return count;
  };
  // The held image must have reached the sink in the first period, or an unchanged count would
  // prove nothing.
  ASSERT_TRUE(RunMainLoopUntil([&] { return held_deliveries() > 0; }));

  HttpHook_Release();
  HttpHook_Init();
  // Both calls above take the lock that deliveries run under, so no delivery of the old period can
  // still raise this count.
  int before = held_deliveries();
  release.set_value();
  // The page loads once the image has finished.
  ASSERT_TRUE(RunMainLoopUntil([&] { return listener_.TopLoaded(server_.Url("/first")); }));
  // Requests the page makes from now on (its icon) belong to the new period.
  EXPECT_EQ(held_deliveries(), before);
  // Hooking is still on, so the silence comes from the change of period and not from a stopped
  // capture.
  EXPECT_TRUE(IsHooking());
}

TEST_F(HookBrowserTest, HeaderAndCacheSettingsApplyToTheComingPageLoads) {
  server_.Page("/one", "<html><body>one</body></html>");
  server_.Page("/two", "<html><body>two</body></html>");
  server_.http().Get("/cached", [](const httplib::Request&, httplib::Response& r) {
    r.set_header("Cache-Control", "max-age=3600");
    r.set_content("<html><body>cached</body></html>", "text/html");
  });
  server_.Start();

  // The options live in process-wide state, so headers left by an earlier test are dropped first.
  CancleModHttpHeader();
  // A space is not allowed in a header name, so the second line is refused while the first still
  // applies.
  SetModHttpHeader("X-Custom: applied\r\nBad Header: no", 1);
  Load("/one");
  CancleModHttpHeader();
  Load("/two");
  SetExtendMethod(2, 0, 1);
  Load("/cached");
  // With the cache on, max-age would let this load be answered without the server; two counted
  // requests show it was off.
  Load("/cached");
  SetExtendMethod(2, 0, 0);

  auto seen = server_.Requests();
  // An unrequested path gives "missing" and an absent header gives "", so the checks for "" cannot
  // pass on a page that never loaded.
  auto header_of = [&](const std::string& path, const std::string& name) -> std::string {
    for (auto& s : seen) {
      if (s.path == path) {
        auto it = s.headers.find(name);
        return it == s.headers.end() ? "" : it->second;
      }
    }
    return "missing";
  };
  EXPECT_EQ(header_of("/one", "X-Custom"), "applied");
  EXPECT_EQ(header_of("/one", "Bad Header"), "");
  EXPECT_EQ(header_of("/two", "X-Custom"), "");
  EXPECT_EQ(server_.CountRequests("/cached"), 2);
}

// A refused header line may carry a secret in its value: the trace names the
// header only.
TEST(HookBrowserHeaders, ARefusedLineIsTracedByItsNameOnly) {
  testing::internal::CaptureStderr();
  // Three lines are refused: one for the lone carriage return in its value, one for the space in
  // its name, one for having no colon. No browser is attached, so the call only parses, traces and
  // stores.
  SetModHttpHeader("Authorization: Bearer s3\rcret\r\nBad Header: hidden\r\nno colon secret", 1);
  CancleModHttpHeader();
  const std::string trace = testing::internal::GetCapturedStderr();
  EXPECT_NE(trace.find("Authorization"), std::string::npos) << trace;
  EXPECT_NE(trace.find("Bad Header"), std::string::npos) << trace;
  // The value is searched for in two pieces, as the carriage return splits it; "colon" stands for
  // the line without a name, none of which may show.
  for (const char* secret : {"s3", "cret", "hidden", "colon"}) EXPECT_EQ(trace.find(secret), std::string::npos) << trace;
}

}  // namespace
