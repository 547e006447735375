// The main window's save, open and screenshot commands with Debian's
// Chromium and a page on 127.0.0.1: a captured page saved with "save all"
// opens again, in a fresh window, into the same item; the page's
// screenshot is written as PNG under the chosen name; the toolbar's cache
// button empties the cache the pages load from; the session is ended
// through the program's browser.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/ferrolux.h"
#include "app/ferrolux_app.h"
#include "app/file_chooser_test_support.h"
#include "browser/testing/browser_fixture.h"
#include "browser/testing/kept_data_site.h"
#include "capture/settings_store.h"
#include "capture/tab_browser.h"
#include "kit/testing/private_display.h"
#include "outside/hook/hook_browser.h"
#include "outside/hook/http_hook.h"
#include "platform/folders.h"
#include "testing/message_box_recorder.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using app_testing::AnswerFileChooserWith;
using browser_testing::RunMainLoopUntil;

// What a saved item must keep: its kind and title, and per page its
// address, milestones and the addresses of its requests.
std::vector<std::string> Summary(capture::DataControlCenter& hub) {
  std::lock_guard guard(hub.lock());
  std::vector<std::string> lines;
  for (const auto& item : hub.items()) {
    lines.push_back("item " + std::to_string(item->data_type) + " " + item->title);
    for (const auto& page : item->pages) {
      hub.FillPageResult(*page);
      lines.push_back("page " + page->result.m_pBaseDocumentURL + " " + std::to_string(page->start_render) + " " +
                      std::to_string(page->result.m_lFirstScreenTime) + " " +
                      std::to_string(page->result.m_lDocumentCompletedTime));
      for (const auto& detail : page->result.m_pFirstElementData) lines.push_back("request " + detail.m_pURL);
    }
  }
  return lines;
}

bool IsPng(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  char magic[8] = {};
  in.read(magic, sizeof magic);
  return in && std::string(magic, 8) == "\x89PNG\r\n\x1a\n";
}

class CommandsInBrowser : public browser_testing::SharedBrowserTest {
 protected:
  void SetUp() override {
    SharedBrowserTest::SetUp();
    if (HasFatalFailure()) return;
    hook_browser::UseBrowser(browser());
    OpenWindow();
  }
  void TearDown() override {
    DuiLib::SetFileDialogHookForTesting(nullptr);
    CloseWindow();
    hook_browser::UseBrowser(nullptr);
    kit_screen::Settle();
  }
  void OpenWindow() {
    frame_ = std::make_unique<CFerrolux>(browser(), MakeMainWindowParts());
    ASSERT_TRUE(frame_->CreateMainWindow());
    ASSERT_TRUE(RunMainLoopUntil([&] { return frame_->IsWindowVisible(); }));
    kit_screen::Settle();
  }
  void CloseWindow() {
    frame_.reset();
    HttpDetoursDetach();
  }
  // Loads a small page of the local server and ends it. The page's capture
  // goes on after its document completed (its icon may be asked for later
  // still); the test ends it there, as its time-out would, so what it reads
  // of the page afterwards is all there will be.
  void LoadPage() {
    server_.Page("/", "<!DOCTYPE html><html><head><title>存档</title><link rel='stylesheet' href='/a.css'></head>"
                      "<body style='background:#1565C0'><p>saved</p></body></html>");
    server_.http().Get("/a.css", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("p{color:white}", "text/css");
    });
    server_.Start();
    frame_->NavigateToUrl(server_.Url("/"));
    ASSERT_TRUE(RunMainLoopUntil([&] {
      std::lock_guard guard(frame_->hub().lock());
      const auto& items = frame_->hub().items();
      return frame_->play_state() == kIdle && items.size() == 1 && items[0]->pages.size() == 1 &&
             items[0]->pages[0]->elements.size() >= 2;
    }));
    frame_->SendMessage(DuiLib::WM_TIMER, CFerrolux::kPageTimeoutTimer);
    ASSERT_FALSE(IsHooking());
  }

  std::unique_ptr<CFerrolux> frame_;
};

TEST_F(CommandsInBrowser, SaveAllWritesAFileThatOpensIntoTheSameItemInAFreshWindow) {
  LoadPage();
  const std::vector<std::string> captured = Summary(frame_->hub());
  ASSERT_GE(captured.size(), 4u);
  testing_support::MessageBoxRecorder boxes(platform::kMessageBoxResultCancel);
  frame_->RunMenuCommand(40002);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text, "数据保存成功！是否打开数据文件夹？");
  fs::path saved;
  {
    std::lock_guard guard(frame_->hub().lock());
    saved = frame_->hub().items()[0]->data_file_path;
  }
  ASSERT_TRUE(fs::is_regular_file(saved)) << saved;

  CloseWindow();
  OpenWindow();
  AnswerFileChooserWith(saved);
  frame_->RunMenuCommand(40001);
  EXPECT_EQ(Summary(frame_->hub()), captured);
  EXPECT_EQ(boxes.boxes().size(), 1u);
}

// What a chart plug-in was given of one page, read from its journal: each
// element as its deliveries add up (numbers from the last, a text from the
// last that was not empty), in the order of first arrival, then the
// milestones and the pictures' labels and sizes. Left out is what a saved
// page does not keep and no chart shows: an element's id (its position once
// stored), its state and the library's own values, and where a picture's
// file lies.
std::vector<std::string> GivenPage(const std::vector<std::string>& journal, const std::string& plugin) {
  std::vector<std::pair<std::string, std::map<std::string, std::string>>> elements;  // by id
  std::set<std::string> milestones;
  for (const std::string& line : journal) {
    if (line.rfind(plugin + " ", 0) != 0) continue;
    const std::string call = line.substr(plugin.size() + 1, line.rfind(" thread=") - plugin.size() - 1);
    std::istringstream words(call);
    std::string name;
    words >> name;
    if (name == "TabElement") {
      std::map<std::string, std::string> fields;
      for (std::string word; words >> word;)
        fields[word.substr(0, word.find('='))] = word.substr(word.find('=') + 1);
      const std::string id = fields["id"];
      auto same =
          std::find_if(elements.begin(), elements.end(), [&](const auto& e) { return e.first == id; });
      auto& kept = same != elements.end() ? same->second : elements.emplace_back(id, fields).second;
      for (const auto& [field, value] : fields) {
        if (!value.empty()) kept[field] = value;
      }
    } else if (name == "SetLxrData") {
      // "SetLxrData label=<text> path=<file> size=<w>x<h>"
      const size_t label = call.find("label="), path = call.find(" path="), size = call.find(" size=");
      milestones.insert("picture " + call.substr(label + 6, path - label - 6) + " " + call.substr(size + 6));
    } else if (name == "TabStartRender" || name == "TabFirstScreen" || name == "TabDocumentComplete") {
      milestones.insert(call);
    }
  }
  std::vector<std::string> page;
  for (auto& [id, fields] : elements) {
    for (const char* left_out :
         {"id", "state", "library_value_8", "library_value_12", "library_value_44", "library_value_64"}) {
      fields.erase(left_out);
    }
    std::string text = "element";
    for (const auto& [field, value] : fields) text += " " + field + "=" + value;
    page.push_back(text);
  }
  page.insert(page.end(), milestones.begin(), milestones.end());
  return page;
}

std::vector<std::string> Lines(const fs::path& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Every figure of a page that a chart shows is the same live and once the
// page was saved and opened again: each of the nine plug-ins, fed the live
// page, then the same page from its file in a fresh window, is given the
// same elements, milestones and pictures.
TEST_F(CommandsInBrowser, EveryChartIsGivenThePagesSameFiguresLiveAndAfterSaveAllAndOpenData) {
  const fs::path journal = platform::PrivateTempFolder() / "chart-journal.txt";
  setenv("FERROLUX_CHART_JOURNAL", journal.c_str(), 1);
  server_.Page("/",
               "<!DOCTYPE html><html><head><title>同样</title><link rel='stylesheet' href='/a.css'>"
               "<script src='/a.js'></script></head><body style='background:#00695C'>"
               "<img src='/p0.png'><img src='/p1.png'><img src='/moved.png'><img src='/missing.png'>"
               "<iframe src='/inner.html'></iframe></body></html>");
  server_.Page("/inner.html", "<html><body>inner</body></html>");
  server_.http().Get("/a.css", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("p{color:white}", "text/css");
  });
  server_.http().Get("/a.js", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("window.same = 1;", "application/javascript");
  });
  const std::string png("\x89PNG\r\n\x1a\n", 8);
  server_.http().Get(R"(/p\d\.png)", [png](const httplib::Request&, httplib::Response& res) {
    res.set_content(png, "image/png");
  });
  server_.http().Get("/moved.png", [](const httplib::Request&, httplib::Response& res) {
    res.set_redirect("/p1.png?again");
  });
  server_.http().Get("/missing.png", [](const httplib::Request&, httplib::Response& res) {
    res.status = 404;
    res.set_content("not here", "text/plain");
  });
  server_.Start();
  capture::GetSettingsStore().SetLoadTimeout(3600);  // the test ends the page
  const std::vector<std::string> names = {"Scorecard",      "Itemgraph",    "Verdictgraph",
                                          "Linkcascadegap", "Linkcascade",  "Hostsplit",
                                          "Kindsplit",      "Resolvegraph", "Snapgraph"};
  auto filed_count = [&] {
    std::lock_guard guard(frame_->hub().lock());
    const auto& items = frame_->hub().items();
    return items.size() == 1 && items[0]->pages.size() == 1 ? items[0]->pages[0]->elements.size() : 0;
  };
  // Every plug-in has all the page's elements finished, its document
  // complete and its end.
  size_t elements = 0;
  auto all_given = [&] {
    const std::vector<std::string> lines = Lines(journal);
    for (const std::string& name : names) {
      std::map<std::string, std::string> state;  // element id -> its last state
      bool complete = false, ended = false;
      for (const std::string& line : lines) {
        if (line.rfind(name + " ", 0) != 0) continue;
        std::istringstream words(line.substr(name.size() + 1));
        std::string call, id, last_state;
        words >> call >> id >> last_state;
        if (call == "TabElement") state[id] = last_state;
        complete = complete || call == "TabDocumentComplete";
        ended = ended || call == "TabPageEnd";
      }
      const bool finished = std::all_of(state.begin(), state.end(),
                                        [](const auto& entry) { return entry.second == "state=4"; });
      if (state.size() != elements || !finished || !complete || !ended) return false;
    }
    return true;
  };

  frame_->NavigateToUrl(server_.Url("/"));
  ASSERT_TRUE(RunMainLoopUntil([&] {
    if (frame_->play_state() != kIdle || filed_count() < 9) return false;
    std::lock_guard guard(frame_->hub().lock());
    for (const auto& element : frame_->hub().items()[0]->pages[0]->elements) {
      if (element->record().state < 4) return false;
    }
    return true;
  }));
  // Its pictures are filed, and with them its milestones sent to the charts.
  ASSERT_TRUE(RunMainLoopUntil([&] { return !frame_->page_work_pending(); }));
  frame_->SendMessage(DuiLib::WM_TIMER, CFerrolux::kPageTimeoutTimer);
  elements = filed_count();  // final: the page's capture has ended
  ASSERT_TRUE(RunMainLoopUntil(all_given));
  const std::vector<std::string> live = Lines(journal);

  testing_support::MessageBoxRecorder boxes(platform::kMessageBoxResultCancel);
  frame_->RunMenuCommand(40002);
  fs::path saved;
  {
    std::lock_guard guard(frame_->hub().lock());
    saved = frame_->hub().items()[0]->data_file_path;
  }
  ASSERT_TRUE(fs::is_regular_file(saved)) << saved;
  CloseWindow();
  fs::remove(journal);
  OpenWindow();
  AnswerFileChooserWith(saved);
  frame_->RunMenuCommand(40001);
  ASSERT_TRUE(RunMainLoopUntil(all_given));
  const std::vector<std::string> reopened = Lines(journal);
  unsetenv("FERROLUX_CHART_JOURNAL");

  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const std::vector<std::string> given = GivenPage(live, name);
    EXPECT_GE(given.size(), 9u + 3u) << "the elements and the three milestones at least";
    EXPECT_EQ(GivenPage(reopened, name), given);
  }
}

TEST_F(CommandsInBrowser, TheScreenshotIsAPngUnderTheChosenNameWithPngAddedOnlyWhenMissing) {
  LoadPage();
  const fs::path folder = platform::PrivateTempFolder() / "shots";
  fs::create_directories(folder);
  struct Case {
    const char* typed;
    const char* written;
  };
  for (const Case& c : {Case{"page", "page.png"}, Case{"Page.PNG", "Page.PNG"}, Case{"page.jpg", "page.jpg.png"}}) {
    AnswerFileChooserWith(folder / c.typed);
    frame_->RunMenuCommand(40013);
    EXPECT_TRUE(IsPng(folder / c.written)) << c.written;
  }
  EXPECT_FALSE(fs::exists(folder / "Page.PNG.png"));
}

// The toolbar's cache button, with the page's tab still open: the next
// load of the page fetches its script again, which the cache had served.
TEST_F(CommandsInBrowser, TheToolbarsCacheButtonEmptiesTheCacheThePagesLoadFrom) {
  capture::SettingsStore& settings = capture::GetSettingsStore();
  const int disablecache = settings.disablecache;
  settings.SetDisableCache(0);
  browser_testing::KeptDataSite site(server_);
  server_.Start();
  auto load = [&](int fetches) {
    frame_->NavigateToUrl(server_.Url("/page"));
    return RunMainLoopUntil([&] {
      std::lock_guard guard(frame_->hub().lock());
      const auto& items = frame_->hub().items();
      return frame_->play_state() == kIdle && !items.empty() && !items.back()->pages.empty() &&
             items.back()->pages[0]->document_complete != 0 && !frame_->page_work_pending() &&
             site.ScriptFetches() >= fetches;
    });
  };
  ASSERT_TRUE(load(1));
  ASSERT_TRUE(load(1));
  EXPECT_EQ(site.ScriptFetches(), 1) << "the second load came from the cache";

  DuiLib::CControlUI* button = frame_->GetPaintManager().FindControl("ClearCacheToolBtn");
  ASSERT_NE(button, nullptr);
  button->Activate();  // returns once the cleaning dialog closed by itself
  ASSERT_TRUE(load(2));
  EXPECT_EQ(site.ScriptFetches(), 2);
  settings.SetDisableCache(disablecache);
}

TEST_F(CommandsInBrowser, EndingTheSessionGoesThroughTheProgramsBrowser) {
  testing_support::MessageBoxRecorder boxes;
  frame_->RunMenuCommand(40029);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text, "中断Session成功。");
  EXPECT_EQ(boxes.boxes()[0].flags, 0x40u);
}

}  // namespace
}  // namespace app
