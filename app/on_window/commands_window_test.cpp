// The main window's save, open and screenshot commands with Debian's
// Chromium and a page on 127.0.0.1: a captured page saved with "save all"
// opens again, in a fresh window, into the same item; the page's
// screenshot is written as PNG under the chosen name; the toolbar's cache
// button empties the cache the pages load from; the session is ended
// through the program's browser.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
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
