#pragma once
// What a chart plug-in keeps of the page it is shown: the elements as they
// were delivered (merged by element id, texts copied), the milestone times,
// the milestone pictures, the scores relayed by the host, the settings read
// at the last reset and the last request filter (which outlives resets).
//
// PageRecord is filled on the host's output thread (and by score relays on
// any thread) and read by the drawing code on the GTK main thread: every
// access goes through its one lock, and the drawing code works on a copy
// (PageView) taken under it, so no plug-in call waits for a drawing.

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "outside/hook/http_hook_element.h"
#include "outside/plugins/chart_settings.h"
#include "outside/plugins/element_filter.h"

namespace chart {

// The seven phases of a request, in the order they follow each other.
enum Phase { kBlock, kDns, kConnect, kSsl, kSend, kWait, kReceive, kPhaseCount };

struct Element {
  int id = 0;
  std::string url, file_type, response_code, server_ip, request_header, response_header;
  int download_size = 0;
  bool dns_flag = false;
  bool new_connection = false;
  int start = 0;
  std::array<int, kPhaseCount> phases{};

  // A phase the library could not time (negative) counts as 0.
  int Phase(chart::Phase phase) const { return phases[phase] > 0 ? phases[phase] : 0; }
  // The element's whole time: its phases end to end.
  int Total() const;
  int End() const { return start + Total(); }
};

struct Milestones {
  int start_render = 0;  // milliseconds from the navigation's start; 0 = not yet
  int first_screen = 0;
  int document_complete = 0;
  std::string url;  // the document-complete address
};

// One milestone picture: a copy of the host's thumbnail as 32-bit
// premultiplied ARGB rows (cairo's image format), its label and file.
struct Picture {
  std::string label;
  std::string path;
  int width = 0;
  int height = 0;
  int stride = 0;  // bytes per row
  std::vector<uint8_t> pixels;
};

struct PageView {
  std::vector<Element> elements;  // in order of first arrival
  Milestones milestones;
  std::vector<std::shared_ptr<const Picture>> pictures;  // in order of arrival
  std::vector<int> scores;                               // relayed scores, oldest first
  ChartSettings settings;
  ElementFilter filter;
  bool ended = false;  // the page-end event came
};

class PageRecord {
 public:
  // Forgets the page and takes the settings for the next one.
  void Reset(const ChartSettings& settings);

  // Merges a delivered record into the element of the same id, as the data
  // hub files it: numbers follow the last delivery, a text is replaced only
  // by a non-empty one.
  void AddElement(const _HttpHookElementA& element);
  void SetStartRender(int ms);
  void SetFirstScreen(int ms);
  void SetDocumentComplete(int ms, const char* url);
  void AddPicture(Picture picture);
  void AddScore(int score);
  void EndPage();
  void SetFilter(ElementFilter filter);

  PageView View() const;

 private:
  mutable std::mutex lock_;
  PageView page_;                          // guarded by lock_
  std::unordered_map<int, size_t> by_id_;  // element id to index; guarded by lock_
};

}  // namespace chart
