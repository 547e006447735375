#pragma once
// PageElement2: one captured or opened page: milestone times, address, the
// element records in order of first arrival, the result records, and the
// milestone pictures. Held by shared pointer.
//
// Every field but the screenshot list (which has its own lock) is read and
// changed under the data hub's lock: the interception library's threads
// append element records to the current page at any time.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "capture/owned_hook_element.h"
#include "capture/result_records.h"
#include "capture/screenshot_list.h"

namespace capture {

struct PageElement2 {
  // Milliseconds on the page's one time line: from when the browser issued
  // the navigation's document request, the origin of its elements' start
  // times too (the browser's clock, browser/monotonic_clock.h); 0 = not yet
  // marked.
  int32_t first_screen = 0;
  int32_t start_render = 0;
  int32_t document_complete = 0;
  std::string url;    // the document-complete address
  std::string title;  // filled only by the title output
  std::vector<std::shared_ptr<OwnedHookElement>> elements;
  tagResultHeader result_header;  // zero for captured pages
  tagHttpResultNode result;
  // Set when an element (or, while browsing, document complete) is filed:
  // the result record no longer matches the elements.
  bool has_data = false;
  ScreenshotList screenshots;
};

}  // namespace capture
