#pragma once
// Fakes shared by the capture tests: a chart output that records what it is
// given, a page source that hands out prepared pictures, and element records.

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "capture/data_control_center.h"

namespace capture::testing_fakes {

class RecordingChartOutput : public IOutputBrowserInfo {
 public:
  int OutputElement(const _HttpHookElementA* element) override {
    events.push_back("element " + std::to_string(element->id));
    return 0;
  }
  int OutputFirstScreen(int ms) override { return Note("first screen", ms); }
  int OutputStartRender(int ms) override { return Note("start render", ms); }
  int OutputDocumentComplete(const DocumentCompleteInfo* info) override {
    return Note(std::string("document complete ") + info->url, info->milliseconds);
  }
  int OutputTitle(const char* title) override { return Note(std::string("title ") + title, 0); }
  void ResetOutput() override { events.push_back("reset"); }

  std::vector<std::string> events;

 private:
  int Note(const std::string& what, int ms) {
    events.push_back(what + " " + std::to_string(ms));
    return 0;
  }
};

// Hands out the queued pictures one per call; null once they run out.
class QueuedSnapShots : public ISnapShot {
 public:
  std::unique_ptr<image::Bitmap> GetSnapShot() override {
    ++calls;
    if (pictures.empty()) return nullptr;
    auto next = std::move(pictures.front());
    pictures.pop_front();
    return next;
  }
  void Queue(int width, int height) {
    auto picture = std::make_unique<image::Bitmap>(width, height, image::PixelFormat::kRgb);
    for (size_t i = 0; i < picture->size_bytes(); ++i) picture->data()[i] = static_cast<uint8_t>(i * 7);
    pictures.push_back(std::move(picture));
  }
  std::deque<std::unique_ptr<image::Bitmap>> pictures;
  int calls = 0;
};

// An element record whose texts live as long as the object.
struct Delivery {
  explicit Delivery(int id, std::string url_text = "", std::string code_text = "")
      : url(std::move(url_text)), code(std::move(code_text)) {
    record.id = id;
    Point();
  }
  Delivery(const Delivery&) = delete;
  void Point() {
    record.url = url.data();
    record.file_type = type.data();
    record.response_code = code.data();
    record.server_ip = ip.data();
    record.request_header = request.data();
    record.response_header = response.data();
  }
  _HttpHookElementA record{};
  std::string url, code, type, ip, request, response;
};

}  // namespace capture::testing_fakes
