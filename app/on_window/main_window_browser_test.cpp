// The main window on the program's private X server with Debian's Chromium
// and pages on 127.0.0.1, driven by real input (xdotool): an address typed
// into the address box loads in a tab, every request of the page is filed
// once, the milestones are timed in order; a page that never finishes ends
// at the time-out; a header set in the header dialog goes with the next
// page only; a pop-up follows the browser restrictions; a second address
// while a page loads takes over; a script opened from the address box
// replays its pages into one script item.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/dialog_commands.h"
#include "app/ferrolux.h"
#include "app/ferrolux_app.h"
#include "browser/tab.h"
#include "browser/testing/browser_fixture.h"
#include "capture/screenshot_list.h"
#include "capture/settings_store.h"
#include "capture/tab_browser.h"
#include "capture/web_browser.h"
#include "kit/combo_ui.h"
#include "kit/container_ui.h"
#include "kit/edit_ui.h"
#include "kit/on_screen/screen_fixture.h"
#include "kit/testing/private_display.h"
#include "outside/hook/hook_browser.h"
#include "platform/image/image.h"
#include "platform/window_messages.h"

namespace app {
namespace {

using browser_testing::RunMainLoopUntil;
using namespace std::chrono_literals;

class TestFerrolux : public CFerrolux {
 public:
  using CFerrolux::CFerrolux;
  DuiLib::CPaintManagerUI& manager() { return m_PaintManager; }
  // Windows the pages asked for by themselves, and whether each was vetoed.
  void OnBeforeNewTab(bool opened_by_request, const std::string& address, bool* veto) override {
    CFerrolux::OnBeforeNewTab(opened_by_request, address, veto);
    if (!opened_by_request) windows_asked_for.push_back(veto != nullptr && *veto);
  }
  std::vector<bool> windows_asked_for;
  DuiLib::POINT ScreenCenterOf(std::string_view name) {
    const DuiLib::RECT& rc = m_PaintManager.FindControl(name)->GetPos();
    return ClientToScreen(DuiLib::POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2});
  }
};

// Pictures of the page come as JPEG: colours within a few steps.
bool Near(uint32_t pixel, uint32_t rgb) {
  for (int shift : {0, 8, 16}) {
    if (std::abs(static_cast<int>((pixel >> shift) & 0xFF) - static_cast<int>((rgb >> shift) & 0xFF)) > 12) return false;
  }
  return true;
}

// A page of its own colour, taller than the first screen, with resources
// of every common kind.
constexpr int kResourceCount = 6;
std::string PageWithResources() {
  std::string html =
      "<!DOCTYPE html><html><head><meta charset='utf-8'><title>主干道</title>"
      "<link rel='stylesheet' href='/style.css'><script src='/app.js'></script></head>"
      "<body style='margin:0;background:#2E7D32'><div style='height:1400px'>";
  for (int i = 0; i < kResourceCount - 2; ++i) html += "<img src='/img" + std::to_string(i) + ".svg'>";
  return html + "</div></body></html>";
}

class MainWindowInBrowser : public browser_testing::SharedBrowserTest {
 protected:
  void SetUp() override {
    SharedBrowserTest::SetUp();
    if (HasFatalFailure()) return;
    hook_browser::UseBrowser(browser());
    // The window with every part the program gives it.
    frame_ = std::make_unique<TestFerrolux>(browser(), MakeMainWindowParts());
    ASSERT_TRUE(frame_->CreateMainWindow());
    // Shown and laid out: the address box has its place on the screen.
    ASSERT_TRUE(RunMainLoopUntil([&] {
      DuiLib::CControlUI* edit = frame_->manager().FindControl("UrlEdit");
      return frame_->IsWindowVisible() && edit != nullptr && DuiLib::RectWidth(edit->GetPos()) > 0;
    }));
    kit_screen::Settle();
  }
  void TearDown() override {
    frame_.reset();
    HttpDetoursDetach();
    hook_browser::UseBrowser(nullptr);
    kit_screen::Settle();
  }

  size_t ItemCount() {
    std::lock_guard guard(frame_->hub().lock());
    return frame_->hub().items().size();
  }
  std::shared_ptr<capture::DataItem> Item(size_t index) {
    std::lock_guard guard(frame_->hub().lock());
    auto& items = frame_->hub().items();
    return index < items.size() ? items[index] : nullptr;
  }
  std::shared_ptr<capture::PageElement2> OnlyPage() {
    std::lock_guard guard(frame_->hub().lock());
    auto& items = frame_->hub().items();
    if (items.size() != 1 || items[0]->pages.size() != 1) return nullptr;
    return items[0]->pages[0];
  }
  // How often each address was filed into the page.
  std::map<std::string, int> FiledAddresses(const capture::PageElement2& page) {
    std::lock_guard guard(frame_->hub().lock());
    std::map<std::string, int> filed;
    for (const auto& element : page.elements) ++filed[element->record().url];
    return filed;
  }

  std::unique_ptr<TestFerrolux> frame_;
};

TEST_F(MainWindowInBrowser, ATypedAddressLoadsInATabWithEveryRequestFiledOnceAndItsMilestonesInOrder) {
  server_.Page("/", PageWithResources());
  server_.http().Get("/style.css", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("body{font-family:sans-serif}", "text/css");
  });
  server_.http().Get("/app.js", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("window.loaded = 1;", "application/javascript");
  });
  server_.http().Get(R"(/img\d\.svg)", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("<svg xmlns='http://www.w3.org/2000/svg' width='80' height='80'><rect width='80' "
                    "height='80' fill='#FFC107'/></svg>",
                    "image/svg+xml");
  });
  server_.Start();
  const std::string address = server_.Url("/");

  kit_screen::ClickAt(frame_->ScreenCenterOf("UrlEdit"));
  auto* edit = dynamic_cast<DuiLib::CEditUI*>(frame_->manager().FindControl("UrlEdit"));
  ASSERT_TRUE(RunMainLoopUntil([&] { return edit->IsFocused(); }));
  kit_screen::Xdotool({"key", "ctrl+a", "BackSpace"});
  kit_screen::Xdotool({"type", "--delay", "2", address});
  ASSERT_TRUE(RunMainLoopUntil([&] { return edit->GetText() == address; })) << edit->GetText();
  kit_screen::Xdotool({"key", "Return"});

  std::shared_ptr<capture::PageElement2> page;
  // Loaded, and the server has written down every request the page filed
  // (it does so once it has answered, which may be after the page is
  // complete: the browser asks for the site's icon about then).
  auto served_all_filed = [&] {
    std::set<std::string> served;
    for (const auto& seen : server_.Requests()) served.insert(server_.Url(seen.path));
    for (const auto& [url, times] : FiledAddresses(*page)) {
      if (served.count(url) == 0) return false;
    }
    return true;
  };
  ASSERT_TRUE(RunMainLoopUntil([&] {
    page = OnlyPage();
    return page != nullptr && frame_->play_state() == kIdle && FiledAddresses(*page).size() >= kResourceCount + 1 &&
           served_all_filed();
  })) << "state " << frame_->play_state();

  // The page shows in its tab.
  capture::TabBrowser* tabs = frame_->tab_browser();
  ASSERT_EQ(tabs->GetTabCount(), 1);
  capture::WebBrowser* control = tabs->GetTabWebBrowser(0);
  ASSERT_NE(control, nullptr);
  ASSERT_TRUE(RunMainLoopUntil([&] { return control->GetFrameCount() > 0 && control->IsVisible(); }));
  EXPECT_TRUE(frame_->manager().FindControl("NavigateToolBtn")->IsVisible());

  // Each request of the page once, and nothing else.
  const std::map<std::string, int> filed = FiledAddresses(*page);
  std::set<std::string> served;
  for (const auto& seen : server_.Requests()) served.insert(server_.Url(seen.path));
  for (const std::string& url : served) EXPECT_EQ(filed.count(url), 1u) << url;
  for (const auto& [url, times] : filed) {
    EXPECT_EQ(times, 1) << url;
    EXPECT_EQ(served.count(url), 1u) << url;
  }
  EXPECT_GE(filed.size(), static_cast<size_t>(kResourceCount + 1));

  {
  std::lock_guard guard(frame_->hub().lock());
  EXPECT_GT(page->start_render, 0);
  EXPECT_LE(page->start_render, page->first_screen);
  EXPECT_LE(page->first_screen, page->document_complete);
  EXPECT_EQ(page->url, address);
  }
  // What the user sees: the page's own colour in the middle of the tab.
  const DuiLib::RECT area = control->GetPos();
  const DuiLib::POINT middle =
      frame_->ClientToScreen(DuiLib::POINT{(area.left + area.right) / 2, (area.top + area.bottom) / 2});
  EXPECT_TRUE(RunMainLoopUntil([&] { return Near(kit_screen::ScreenPixel(middle.x, middle.y), 0x2E7D32); }))
      << std::hex << kit_screen::ScreenPixel(middle.x, middle.y);
  // The page's pictures are filed after its document complete; its row and
  // its history button show them then.
  EXPECT_TRUE(RunMainLoopUntil([&] { return !frame_->page_work_pending(); }));
  {
    std::lock_guard guard(frame_->hub().lock());
    EXPECT_TRUE(page->screenshots.FindScreenshot(capture::kDocumentCompletePoint) != nullptr);
  }
  kit_screen::Settle();
  kit_screen::KeepScreenshot(frame_->GetWindowRect(), "mainwindow.png");
}

// The page of the time-line test: a style sheet, a script, five images, a
// frame, and one image that the server holds for 1.5 s, which the load
// event waits for.
void ServeTimeLinePage(browser_testing::LocalServer& server) {
  std::string html =
      "<!DOCTYPE html><html><head><meta charset='utf-8'><title>时间线</title>"
      "<link rel='stylesheet' href='/line.css'><script src='/line.js'></script></head>"
      "<body style='margin:0;background:#6A1B9A'><div style='height:1400px'>";
  for (int i = 0; i < 5; ++i) html += "<img src='/pic" + std::to_string(i) + ".svg'>";
  html += "<iframe src='/inner.html'></iframe><img src='/held.svg'></div></body></html>";
  server.Page("/line.html", html);
  server.Page("/inner.html", "<html><body>inner</body></html>");
  server.http().Get("/line.css", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("body{font-family:sans-serif}", "text/css");
  });
  server.http().Get("/line.js", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("window.lined = 1;", "application/javascript");
  });
  const std::string svg =
      "<svg xmlns='http://www.w3.org/2000/svg' width='60' height='60'><rect width='60' "
      "height='60' fill='#FFC107'/></svg>";
  server.http().Get(R"(/pic\d\.svg)", [svg](const httplib::Request&, httplib::Response& res) {
    res.set_content(svg, "image/svg+xml");
  });
  server.http().Get("/held.svg", [svg](const httplib::Request&, httplib::Response& res) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    res.set_content(svg, "image/svg+xml");
  });
}

// Start render, first screen, document complete and every element of the
// page on one time line: its origin is when the browser issued the page's
// document request, so the document starts at 0 with the browser's own
// queueing as its block; every request the load waited for ends by document
// complete, which is the browser's own load-event time.
TEST_F(MainWindowInBrowser, APagesMilestonesAndElementsLieOnOneTimeLineFromItsDocumentRequest) {
  ServeTimeLinePage(server_);
  server_.Start();
  capture::GetSettingsStore().SetLoadTimeout(3600);  // the test ends the page
  const std::string address = server_.Url("/line.html");
  const std::vector<std::string> waited_for = {"/line.html",  "/line.css", "/line.js",  "/pic0.svg",
                                               "/pic1.svg",   "/pic2.svg", "/pic3.svg", "/pic4.svg",
                                               "/inner.html", "/held.svg"};
  frame_->NavigateToUrl(address);
  std::shared_ptr<capture::PageElement2> page;
  // Every request the load waited for is filed finished.
  auto all_finished = [&] {
    std::lock_guard guard(frame_->hub().lock());
    size_t finished = 0;
    for (const auto& element : page->elements) {
      const std::string url = element->record().url != nullptr ? element->record().url : "";
      for (const std::string& path : waited_for)
        finished += url == server_.Url(path) && element->record().state == 4;
    }
    return finished == waited_for.size();
  };
  ASSERT_TRUE(RunMainLoopUntil([&] {
    page = OnlyPage();
    return page != nullptr && frame_->play_state() == kIdle && all_finished();
  }));
  browser::Tab* tab = frame_->tab_browser()->GetTabBrowserControl(0);
  ASSERT_NE(tab, nullptr);
  const double load_event_ms = (tab->load_event_at() - tab->navigation_issued_at()) * 1000;
  frame_->SendMessage(DuiLib::WM_TIMER, CFerrolux::kPageTimeoutTimer);

  std::lock_guard guard(frame_->hub().lock());
  const int complete = page->document_complete;
  std::string figures;
  for (const auto& element : page->elements) {
    const _HttpHookElementA& e = element->record();
    const int end = e.start_time + e.block_time + e.dns_time + e.connect_time + e.ssl_time + e.send_time +
                    e.wait_time + e.receive_time;
    const std::string url = e.url != nullptr ? e.url : "";
    figures += " " + url.substr(url.rfind('/')) + " " + std::to_string(e.start_time) + "+" +
               std::to_string(e.block_time) + ".." + std::to_string(end);
    EXPECT_GE(e.start_time, 0) << url;
    if (url == address) {
      EXPECT_EQ(e.start_time, 0) << "the document request is the origin";
    }
    for (const std::string& path : waited_for) {
      if (url == server_.Url(path)) {
        EXPECT_LE(end, complete) << url << " ends after the load event";
      }
    }
  }
  EXPECT_GT(page->start_render, 0);
  EXPECT_LE(page->start_render, page->first_screen);
  EXPECT_LE(page->first_screen, complete);
  EXPECT_GT(tab->load_event_at(), 0);
  EXPECT_NEAR(complete, load_event_ms, 1.0) << "document complete is the browser's load event";
  std::cout << "time line: start render " << page->start_render << ", first screen " << page->first_screen
            << ", document complete " << complete << ", load event " << load_event_ms
            << " ms; elements (start+block..end)" << figures << "\n";
}

TEST_F(MainWindowInBrowser, APageThatNeverFinishesEndsAtTheTimeout) {
  capture::GetSettingsStore().SetLoadTimeout(1);
  // Shared with the server's thread, which may outlive the test's body.
  struct Hold {
    std::mutex lock;
    std::condition_variable released;
    bool release = false;
  };
  auto hold = std::make_shared<Hold>();
  server_.Page("/", "<!DOCTYPE html><html><body>waiting<script src='/never.js'></script></body></html>");
  server_.http().Get("/never.js", [hold](const httplib::Request&, httplib::Response& res) {
    std::unique_lock held(hold->lock);
    hold->released.wait_for(held, browser_testing::kPatience, [&] { return hold->release; });
    res.set_content("", "application/javascript");
  });
  server_.Start();
  frame_->NavigateToUrl(server_.Url("/"));
  ASSERT_EQ(frame_->play_state(), kBrowsing);
  ASSERT_TRUE(RunMainLoopUntil([&] { return frame_->play_state() == kIdle; }));
  EXPECT_FALSE(IsHooking());
  EXPECT_FALSE(frame_->timer_running(CFerrolux::kPageTimeoutTimer));
  std::shared_ptr<capture::PageElement2> page = OnlyPage();
  ASSERT_NE(page, nullptr);
  {
    std::lock_guard guard(frame_->hub().lock());
    EXPECT_EQ(page->document_complete, 0);
  }
  {
    std::lock_guard held(hold->lock);
    hold->release = true;
  }
  hold->released.notify_all();
}

// Browses to one address of the test's server and waits for the page to
// end and for its first-screen measuring to stop: a tick of it that comes
// after the next page has started asks that page's tab for its document
// while the tab's navigation waits for the main loop.
void Browse(TestFerrolux& frame, browser_testing::LocalServer& server, const std::string& path) {
  const int before = server.CountRequests(path);
  frame.NavigateToUrl(server.Url(path));
  ASSERT_EQ(frame.play_state(), kBrowsing) << path;
  ASSERT_TRUE(RunMainLoopUntil([&] {
    return frame.play_state() == kIdle && !frame.timer_running(CFerrolux::kMilestoneTimer);
  })) << path;
  ASSERT_TRUE(server.WaitForRequests(path, before + 1)) << path;
}

TEST_F(MainWindowInBrowser, AHeaderSetInItsDialogGoesWithTheNextPageOnlyAndNotWithOnesAlreadyLoaded) {
  for (const char* path : {"/before", "/next", "/later"}) server_.Page(path, "<html><body>page</body></html>");
  server_.Start();
  ASSERT_NO_FATAL_FAILURE(Browse(*frame_, server_, "/before"));

  // The dialog, as its command opens it over the main window: next page
  // only, sent the first way, with a header of the test's own.
  kit_screen::When([] { return platform::FindLocalWindow("UIMainFrame", "") != 0; },
                   [] {
                     auto* dialog = dynamic_cast<FixedWindow*>(
                         DuiLib::CWindowWnd::FromHandle(platform::FindLocalWindow("UIMainFrame", "")));
                     ASSERT_NE(dialog, nullptr);
                     DuiLib::CPaintManagerUI& manager = dialog->GetPaintManager();
                     static_cast<DuiLib::CComboUI*>(manager.FindControl("accountcombo")->GetInterface("Combo"))->SelectItem(0);
                     static_cast<DuiLib::CComboUI*>(manager.FindControl("accountcombo2")->GetInterface("Combo"))->SelectItem(0);
                     manager.FindControl("Text_Header")->SetText("X-Analyser: next");
                     manager.FindControl("ok")->Activate();
                   });
  DialogCommandContext context;
  context.custom_header = &frame_->custom_header();
  ASSERT_TRUE(RunDialogCommand(kDefineHeaderCommand, frame_->GetHWND(), context));
  ASSERT_EQ(frame_->custom_header().GetApplyIndex(), 1);

  ASSERT_NO_FATAL_FAILURE(Browse(*frame_, server_, "/next"));
  ASSERT_NO_FATAL_FAILURE(Browse(*frame_, server_, "/later"));
  std::map<std::string, std::vector<std::string>> sent;  // path -> the header of each request
  for (const auto& request : server_.Requests()) {
    auto it = request.headers.find("X-Analyser");
    sent[request.path].push_back(it == request.headers.end() ? "" : it->second);
  }
  EXPECT_EQ(sent["/before"], std::vector<std::string>{""}) << "a loaded page is not asked for again";
  EXPECT_EQ(sent["/next"], std::vector<std::string>{"next"});
  EXPECT_EQ(sent["/later"], std::vector<std::string>{""});
  EXPECT_EQ(frame_->custom_header().GetApplyIndex(), 0);
}

// A response the server holds back until the test lets it go; shared with
// the server's thread, which may outlive the test's body.
struct HeldResponse {
  std::mutex lock;
  std::condition_variable released;
  bool release = false;
  std::atomic<bool> asked{false};

  void Wait() {
    asked = true;
    std::unique_lock held(lock);
    released.wait_for(held, browser_testing::kPatience, [&] { return release; });
  }
  void Release() {
    {
      std::lock_guard held(lock);
      release = true;
    }
    released.notify_all();
  }
};

// A page is shown from its start render on, while it still loads; before it
// shows anything the browser is not asked for its pictures.
TEST_F(MainWindowInBrowser, APageIsShownFromItsStartRenderOn) {
  auto held = std::make_shared<HeldResponse>();
  server_.Page("/",
               "<!DOCTYPE html><html><body style='background:#1E8E3E'><div style='height:700px'>content</div>"
               "<img src='/held.png'></body></html>");
  server_.http().Get("/held.png", [held](const httplib::Request&, httplib::Response& res) {
    held->Wait();
    res.set_content("", "image/png");
  });
  server_.Start();
  frame_->NavigateToUrl(server_.Url("/"));
  capture::WebBrowser* control = frame_->tab_browser()->GetTabWebBrowser(0);
  ASSERT_NE(control, nullptr);
  EXPECT_FALSE(control->IsAskingForPictures());
  ASSERT_TRUE(RunMainLoopUntil([&] { return control->GetFrameCount() > 0; }));
  EXPECT_EQ(frame_->play_state(), kBrowsing) << "shown only once loaded";
  EXPECT_GT(frame_->start_render(), 0);
  held->Release();
  ASSERT_TRUE(
      RunMainLoopUntil([&] { return frame_->play_state() == kIdle && !frame_->page_work_pending(); }));
}

TEST_F(MainWindowInBrowser, APopUpIsRefusedOrAllowedAsTheBrowserRestrictionsSay) {
  server_.Page("/opener", "<!DOCTYPE html><html><body>opener<script>window.open('/popup')</script></body></html>");
  server_.Page("/popup", "<!DOCTYPE html><html><body>popup</body></html>");
  server_.Start();
  const int setting = capture::GetSettingsStore().popupwindow;
  for (int allowed : {0, 1}) {
    SCOPED_TRACE(allowed ? "allowed" : "refused");
    capture::GetSettingsStore().SetPopupWindow(allowed);
    frame_->windows_asked_for.clear();
    const size_t items_before = ItemCount();
    frame_->NavigateToUrl(server_.Url("/opener"));
    capture::TabBrowser* tabs = frame_->tab_browser();
    if (allowed) {
      // The pop-up's tab navigates, and its navigation makes an item.
      ASSERT_TRUE(RunMainLoopUntil([&] {
        std::shared_ptr<capture::DataItem> last = Item(items_before + 1);
        return tabs->GetTabCount() == 2 && last != nullptr && frame_->play_state() == kIdle;
      })) << tabs->GetTabCount() << " tabs, " << ItemCount() - items_before << " new items";
      EXPECT_EQ(Item(items_before)->title, server_.Url("/opener"));
      EXPECT_EQ(Item(items_before + 1)->title, server_.Url("/popup"));
      EXPECT_EQ(frame_->windows_asked_for, std::vector<bool>{false});
    } else {
      ASSERT_TRUE(RunMainLoopUntil([&] { return !frame_->windows_asked_for.empty() && frame_->play_state() == kIdle; }));
      kit_screen::Settle();
      EXPECT_EQ(frame_->windows_asked_for, std::vector<bool>{true});
      EXPECT_EQ(tabs->GetTabCount(), 1);
      EXPECT_EQ(ItemCount(), items_before + 1);
      EXPECT_EQ(server_.CountRequests("/popup"), 0);
    }
  }
  capture::GetSettingsStore().SetPopupWindow(setting);
}

TEST_F(MainWindowInBrowser, ASecondAddressWhileAPageLoadsReplacesItsTabAndGetsAnItemOfItsOwn) {
  auto held = std::make_shared<HeldResponse>();
  server_.Page("/slow", "<!DOCTYPE html><html><body>slow<script src='/held.js'></script></body></html>");
  server_.http().Get("/held.js", [held](const httplib::Request&, httplib::Response& res) {
    held->Wait();
    res.set_content("", "application/javascript");
  });
  server_.Page("/fast",
               "<!DOCTYPE html><html><head><link rel='stylesheet' href='/fast.css'></head>"
               "<body style='margin:0'><div style='height:1400px'>fast</div></body></html>");
  server_.http().Get("/fast.css", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("div{background:#1565C0}", "text/css");
  });
  server_.Start();
  const std::string slow = server_.Url("/slow"), fast = server_.Url("/fast");

  frame_->NavigateToUrl(slow);
  ASSERT_TRUE(RunMainLoopUntil([&] { return held->asked.load(); }));
  ASSERT_EQ(frame_->play_state(), kBrowsing);
  frame_->NavigateToUrl(fast);
  EXPECT_EQ(frame_->play_state(), kBrowsing);
  ASSERT_TRUE(RunMainLoopUntil([&] { return frame_->play_state() == kIdle && !frame_->page_work_pending(); }));

  // One tab, showing the second page.
  capture::TabBrowser* tabs = frame_->tab_browser();
  ASSERT_EQ(tabs->GetTabCount(), 1);
  ASSERT_NE(tabs->GetTabBrowserControl(0), nullptr);
  EXPECT_EQ(tabs->GetTabBrowserControl(0)->url(), fast);
  // The first page keeps its item, never completed; the second has its own,
  // with its own requests only and its milestones in order.
  ASSERT_EQ(ItemCount(), 2u);
  std::shared_ptr<capture::DataItem> first = Item(0), second = Item(1);
  std::lock_guard guard(frame_->hub().lock());
  EXPECT_EQ(first->title, slow);
  ASSERT_EQ(first->pages.size(), 1u);
  EXPECT_EQ(first->pages[0]->document_complete, 0);
  EXPECT_EQ(second->title, fast);
  ASSERT_EQ(second->pages.size(), 1u);
  const capture::PageElement2& page = *second->pages[0];
  EXPECT_EQ(page.url, fast);
  EXPECT_GT(page.start_render, 0);
  EXPECT_LE(page.start_render, page.first_screen);
  EXPECT_LE(page.first_screen, page.document_complete);
  std::multiset<std::string> filed;
  for (const auto& element : page.elements) filed.insert(element->record().url);
  EXPECT_EQ(filed.count(fast), 1u);
  EXPECT_EQ(filed.count(server_.Url("/fast.css")), 1u);
  EXPECT_EQ(filed.count(server_.Url("/held.js")), 0u);
  EXPECT_EQ(filed.count(slow), 0u);
  // Its pictures were taken, the last one at document complete.
  ASSERT_FALSE(page.screenshots.Entries().empty());
  EXPECT_EQ(page.screenshots.Entries().back().kind, capture::kDocumentCompletePoint);
  held->Release();
}

TEST_F(MainWindowInBrowser, AScriptOpenedFromTheAddressBoxReplaysItsPagesIntoOneScriptItem) {
  // Each page in a colour of its own, so that each picture shows whose it is.
  server_.Page("/first",
               "<!DOCTYPE html><html><head><link rel='stylesheet' href='/first.css'></head>"
               "<body style='margin:0;background:#1565C0'><a id='next' href='/second'>next</a></body></html>");
  server_.http().Get("/first.css", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("a{color:#2E7D32}", "text/css");
  });
  server_.Page("/second", "<!DOCTYPE html><html><body style='margin:0;background:#C62828'>second"
                          "<script src='/second.js'></script></body></html>");
  server_.http().Get("/second.js", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("window.second = 1;", "application/javascript");
  });
  server_.Start();
  const std::string top = "<locator><window>0</window><frame>T(FRAME[0])</frame>";
  auto action = [](const std::string& type, int group, const std::string& inside) {
    return "<action type=\"" + type + "\"><group_id>" + std::to_string(group) + "</group_id>" + inside +
           "<wait_time>0</wait_time></action>";
  };
  const std::string page_load = top + "</locator><timeout>60000</timeout>";
  const std::filesystem::path script = std::filesystem::path(std::getenv("HOME")) / "Two Pages.ksx";
  std::ofstream(script) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><transaction><steps>"
                           "<step><id>s1</id><name>两页</name><actions>" +
                               action("Navigate", 1, "<url>" + server_.Url("/first") + "</url>") +
                               action("PageLoad", 2, page_load) +
                               action("Click", 3, top + "<doms><dom type=\"ID\">I(next)</dom></doms></locator>") +
                               action("PageLoad", 4, page_load) + "</actions></step></steps></transaction>";

  frame_->NavigateToUrl("script://" + script.string());
  ASSERT_NE(frame_->script_manager().GetScriptDocument(), nullptr) << "the script did not open";
  const size_t items_before = ItemCount();
  ASSERT_EQ(frame_->StartScriptReplay(), 1);
  ASSERT_TRUE(RunMainLoopUntil([&] { return frame_->play_state() == kIdle && !frame_->page_work_pending(); }));

  ASSERT_EQ(ItemCount(), items_before + 1);
  std::shared_ptr<capture::DataItem> item = Item(items_before);
  std::lock_guard guard(frame_->hub().lock());
  EXPECT_EQ(item->data_type, capture::kScriptData);
  ASSERT_EQ(item->pages.size(), 2u);
  const struct {
    std::string address;
    std::string resource;
    uint32_t colour;
  } expected[] = {{server_.Url("/first"), server_.Url("/first.css"), 0x1565C0},
                  {server_.Url("/second"), server_.Url("/second.js"), 0xC62828}};
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(expected[i].address);
    const capture::PageElement2& page = *item->pages[i];
    EXPECT_EQ(page.url, expected[i].address);
    EXPECT_GT(page.document_complete, 0);
    EXPECT_LE(page.start_render, page.first_screen);
    EXPECT_LE(page.first_screen, page.document_complete);
    std::multiset<std::string> filed;
    for (const auto& element : page.elements) filed.insert(element->record().url);
    EXPECT_EQ(filed.count(expected[i].address), 1u);
    EXPECT_EQ(filed.count(expected[i].resource), 1u);
    EXPECT_EQ(filed.count(expected[1 - i].resource), 0u);
    // The page's own picture at each milestone, taken before the replay
    // went on to the next page; document complete's with its small one.
    for (int kind : {capture::kStartRenderPoint, capture::kFirstScreenPoint, capture::kDocumentCompletePoint}) {
      SCOPED_TRACE(capture::TimingPointName(kind));
      capture::ScreenshotEntry entry;
      ASSERT_TRUE(page.screenshots.GetScreenshotEntry(kind, &entry));
      const std::optional<image::Bitmap> picture = image::LoadImageFile(entry.image_path);
      ASSERT_TRUE(picture) << "no picture at \"" << entry.image_path << "\"";
      const uint8_t* middle = picture->row(picture->height() / 2) + picture->width() / 2 * picture->channels();
      EXPECT_TRUE(Near(uint32_t{middle[0]} << 16 | uint32_t{middle[1]} << 8 | middle[2], expected[i].colour))
          << std::hex << int{middle[0]} << " " << int{middle[1]} << " " << int{middle[2]};
      if (kind == capture::kDocumentCompletePoint) {
        EXPECT_TRUE(image::LoadImageFile(entry.small_image_path));
      }
    }
  }
  // The item's row shows the composite of its pages' pictures.
  auto* list = dynamic_cast<DuiLib::CContainerUI*>(frame_->manager().FindControl("DataList"));
  ASSERT_NE(list, nullptr);
  auto* row = dynamic_cast<DuiLib::CContainerUI*>(list->GetItemAt(static_cast<int>(items_before)));
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->GetUserData(), "SCRIPT_DATA");
  ASSERT_GT(row->GetCount(), 0);
  EXPECT_EQ(row->GetItemAt(0)->GetBkImage().rfind("file='", 0), 0u) << row->GetItemAt(0)->GetBkImage();
}

}  // namespace
}  // namespace app
