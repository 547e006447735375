#pragma once
// What the charts compute from a page, without drawing: the waterfall with
// its idle gaps, the split of bytes and requests by host and by content
// type, and the name-lookup and connection times per host. Plain functions
// of a PageView; any thread.

#include <string>
#include <string_view>
#include <vector>

#include "outside/plugins/page_record.h"

namespace chart {

// One waterfall bar: an element's phases laid end to end from its start.
struct WaterfallBar {
  int element = 0;  // index into PageView::elements
  int start = 0;
  std::array<int, kPhaseCount> phases{};  // never negative
  int total = 0;                          // the phases' sum
};

// A stretch of the time line in which no request was in flight, between
// the first request's start and the last one's end.
struct IdleGap {
  int from = 0;
  int to = 0;
};

struct Waterfall {
  std::vector<WaterfallBar> bars;  // one per element, by start time (ties: arrival order)
  int axis_end = 0;                // the latest bar end or milestone, at least 1
};

Waterfall BuildWaterfall(const PageView& page);

// Gaps of at least min_ms, in time order.
std::vector<IdleGap> FindIdleGaps(const std::vector<WaterfallBar>& bars, int min_ms);

struct SplitRow {
  std::string name;
  long long bytes = 0;
  int requests = 0;
};

// Rows sorted by bytes, then requests, largest first, then by name.
std::vector<SplitRow> SplitByHost(const std::vector<Element>& elements);
std::vector<SplitRow> SplitByKind(const std::vector<Element>& elements);

struct HostTiming {
  std::string host;
  int lookups = 0;      // elements that looked the name up
  int dns_ms = 0;       // their lookup time, summed
  int connections = 0;  // elements that opened a connection
  int connect_ms = 0;   // their connect time (with TLS set-up), summed
};

// Hosts in order of their first element.
std::vector<HostTiming> TimingsByHost(const std::vector<Element>& elements);

// The host of an address ("http://a.b:81/x" gives "a.b:81"); "" when none.
std::string HostOf(std::string_view url);
// A content type without its parameters, in lower case ("text/html").
std::string KindOf(std::string_view file_type);

}  // namespace chart
