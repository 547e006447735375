#pragma once
// What the data pane's tests share: a chart host and a main window that
// record what the pane asks of them, and data items made in memory (pages
// with stored detail records and milestone pictures).

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/chart_replay_output.h"
#include "app/data_pane_host.h"
#include "capture/data_control_center.h"
#include "platform/image/image.h"

namespace app_testing {

// Every call as a line: "reset", "element 0 http://a/x", "start_render 120",
// "first_screen 340", "document_complete 900 http://a/", "page_end".
class RecordingCharts : public app::IChartReplayOutput {
 public:
  int OutputElement(const _HttpHookElementA* element) override {
    calls.push_back("element " + std::to_string(element->id) + " " + element->url + " state " +
                    std::to_string(element->state));
    return 0;
  }
  int OutputFirstScreen(int ms) override { return Add("first_screen " + std::to_string(ms)); }
  int OutputStartRender(int ms) override { return Add("start_render " + std::to_string(ms)); }
  int OutputDocumentComplete(const capture::DocumentCompleteInfo* info) override {
    return Add("document_complete " + std::to_string(info->milliseconds) + " " + info->url);
  }
  int OutputTitle(const char*) override { return Add("title"); }
  void ResetOutput() override { Add("reset"); }
  void OutputPageEnd() override { Add("page_end"); }

  std::vector<std::string> calls;

 private:
  int Add(std::string call) {
    calls.push_back(std::move(call));
    return 0;
  }
};

class RecordingPaneHost : public app::IDataPaneHost {
 public:
  platform::WindowHandle GetMainWindowHandle() const override { return window; }
  void RunMenuCommand(int id) override { calls.push_back("command " + std::to_string(id)); }
  int GetPlayState() const override { return play_state; }
  void UpdateSaveAllState() override { calls.push_back("save all state"); }
  void UpdateSaveSelectedState() override { calls.push_back("save selected state"); }
  void ToggleChartArea() override { calls.push_back("toggle chart"); }

  platform::WindowHandle window = 0;
  int play_state = app::kPlayIdle;
  std::vector<std::string> calls;
};

// A stored detail record; an empty response header makes it one the
// charts cannot take.
inline capture::tagHttpDetailInfo Detail(const std::string& url, bool complete = true) {
  capture::tagHttpDetailInfo detail;
  detail.m_pURL = url;
  std::snprintf(detail.m_szFileType, sizeof detail.m_szFileType, "text/html");
  std::snprintf(detail.m_szRespondCode, sizeof detail.m_szRespondCode, "200");
  detail.m_pRequestHeader = "GET / HTTP/1.1";
  detail.m_pRespondHeader = complete ? "HTTP/1.1 200 OK" : "";
  return detail;
}

// A page as read from a file: its result record holds the details and
// times; small_picture becomes its document-complete picture.
inline std::shared_ptr<capture::PageElement2> Page(const std::string& address,
                                                   std::vector<capture::tagHttpDetailInfo> details = {},
                                                   const std::string& small_picture = "") {
  auto page = std::make_shared<capture::PageElement2>();
  page->url = address;
  page->start_render = 120;
  page->result.m_lFirstScreenTime = 340;
  page->result.m_lDocumentCompletedTime = 900;
  page->result.m_pBaseDocumentURL = address;
  page->result.m_pFirstElementData = std::move(details);
  capture::ScreenshotEntry entry;
  entry.kind = capture::kDocumentCompletePoint;
  entry.small_image_path = small_picture;
  page->screenshots.Append(entry);
  return page;
}

inline std::shared_ptr<capture::DataItem> Item(int type, const std::string& title,
                                               std::vector<std::shared_ptr<capture::PageElement2>> pages) {
  auto item = std::make_shared<capture::DataItem>();
  item->data_type = type;
  item->title = title;
  item->pages = std::move(pages);
  item->current_page = item->pages.empty() ? -1 : 0;
  return item;
}

// A picture file of one colour (RGB).
inline std::string SolidPicture(const std::filesystem::path& path, uint8_t r, uint8_t g, uint8_t b, int width = 184,
                                int height = 114) {
  image::Bitmap bitmap(width, height, image::PixelFormat::kRgb);
  for (size_t i = 0; i < bitmap.size_bytes(); i += 3) {
    bitmap.data()[i] = r;
    bitmap.data()[i + 1] = g;
    bitmap.data()[i + 2] = b;
  }
  image::SavePngFile(path, bitmap);
  return path.string();
}

}  // namespace app_testing
