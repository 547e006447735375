#pragma once
// OwnedTabFilterRecord: a request filter record (TabFilterRecord) that owns
// its seven texts, whole whatever their length; record() points into them
// and stays valid until the next text is set or the object goes. Copies
// own copies. The filter dialog keeps one for the whole process; the chart
// host's queue keeps one per filter event.
//
// Not thread-safe: whoever holds one uses it from one thread at a time.

#include <array>
#include <string>

#include "outside/plugins/chart_plugin_api.h"

namespace app {

// The filter record's pairs in their order.
inline constexpr TabFilterPair TabFilterRecord::*kTabFilterPairs[TAB_FILTER_PAIR_COUNT] = {
    &TabFilterRecord::element_type,
    &TabFilterRecord::response_code,
    &TabFilterRecord::url_include,
    &TabFilterRecord::request_header_include,
    &TabFilterRecord::response_header_include,
    &TabFilterRecord::element_type_include,
    &TabFilterRecord::ns_include};

class OwnedTabFilterRecord {
 public:
  // Every switch off, every text empty.
  OwnedTabFilterRecord();
  // A copy of what `record` holds; a null text is taken as empty.
  explicit OwnedTabFilterRecord(const TabFilterRecord& record);
  OwnedTabFilterRecord(const OwnedTabFilterRecord& other);
  OwnedTabFilterRecord& operator=(const OwnedTabFilterRecord& other);

  // The record as the plug-ins receive it. Its switches may be changed
  // through the mutable one; its texts only through SetText.
  const TabFilterRecord& record() const { return record_; }
  TabFilterRecord& record() { return record_; }

  // pair: 0 to TAB_FILTER_PAIR_COUNT - 1, in the record's order.
  void SetText(int pair, std::string text);
  const std::string& text(int pair) const { return texts_[pair]; }

 private:
  void PointAtTexts();

  std::array<std::string, TAB_FILTER_PAIR_COUNT> texts_;
  TabFilterRecord record_{};
};

}  // namespace app
