#pragma once
// ChartEvent: one event of the chart host's queue, owning a deep copy of
// what was posted, so that the poster may free its record at once. Built on
// the posting thread, delivered and destroyed on the output thread (or by a
// drain on the window thread).

#include <cstdint>
#include <memory>
#include <string>

#include "app/owned_tab_filter_record.h"
#include "capture/output_interfaces.h"
#include "capture/owned_hook_element.h"
#include "outside/plugins/chart_plugin_api.h"

namespace capture {
struct PageElement2;
}  // namespace capture

namespace app {

enum class ChartEventKind : uint8_t {
  kElement = 0,
  kFirstScreen = 1,
  kDocumentComplete = 2,
  kStartRender = 3,
  kFilter = 4,
  kPageEnd = 5,
};

// The document-complete milestone with its own copy of the address; view()
// is what the plug-ins receive.
class OwnedDocumentComplete {
 public:
  OwnedDocumentComplete(int milliseconds, const char* url);
  OwnedDocumentComplete(const OwnedDocumentComplete&) = delete;
  OwnedDocumentComplete& operator=(const OwnedDocumentComplete&) = delete;
  const TabDocumentCompleteInfo& view() const { return view_; }

 private:
  bool has_url_;
  std::string url_;
  TabDocumentCompleteInfo view_;
};

// The page shown when a milestone was posted, with its own milestone times
// as they stood then (read under the data hub's lock by the poster, so that
// the output thread never waits for that lock). page is null when no page
// was shown.
struct ShownMilestonePage {
  std::shared_ptr<capture::PageElement2> page;
  int32_t start_render = 0;
  int32_t first_screen = 0;
  int32_t document_complete = 0;
};

struct ChartEvent {
  ChartEventKind kind = ChartEventKind::kPageEnd;
  // The payload of the kind; the others stay empty.
  std::unique_ptr<capture::OwnedHookElement> element;      // kElement
  int milliseconds = 0;                                    // kFirstScreen, kStartRender
  std::unique_ptr<OwnedDocumentComplete> document;         // kDocumentComplete
  std::unique_ptr<OwnedTabFilterRecord> filter;            // kFilter
  ShownMilestonePage shown;  // the three milestones

  // Deep copies of the posted records; null texts stay null.
  static ChartEvent Element(const _HttpHookElementA& element);
  static ChartEvent Milestone(ChartEventKind kind, int milliseconds, ShownMilestonePage shown);
  static ChartEvent DocumentComplete(const capture::DocumentCompleteInfo& info, ShownMilestonePage shown);
  static ChartEvent Filter(const TabFilterRecord& filter);
  static ChartEvent PageEnd();
};

}  // namespace app
