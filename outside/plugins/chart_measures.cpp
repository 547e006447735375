/*
 * Reduces a page's elements to the numbers the charts show, keeping no state between calls. Host
 * and content type come from text helpers that yield an empty string when there is nothing to
 * find, and the grouping code files those elements under one shared name. The waterfall's bars are
 * the input for the search for idle gaps.
 */
#include "outside/plugins/chart_measures.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace chart {

namespace {

constexpr const char* kUnknown = "(未知)";

std::vector<SplitRow> SplitBy(const std::vector<Element>& elements, std::string (*key)(const Element&)) {
  std::map<std::string, SplitRow> rows;
  for (const Element& element : elements) {
    std::string name = key(element);
    if (name.empty()) name = kUnknown;
    SplitRow& row = rows[name];
    row.name = name;
    // A size of zero or less adds no bytes, but the request still counts.
    row.bytes += element.download_size > 0 ? element.download_size : 0;
    ++row.requests;
  }
  std::vector<SplitRow> sorted;
  // The map hands its rows over in name order, and the stable sort keeps that order for rows equal
  // in bytes and requests.
  for (auto& entry : rows) sorted.push_back(std::move(entry.second));
  std::stable_sort(sorted.begin(), sorted.end(), [](const SplitRow& a, const SplitRow& b) {
    if (a.bytes != b.bytes) return a.bytes > b.bytes;
    return a.requests > b.requests;
  });
  return sorted;
}

}  // namespace

std::string HostOf(std::string_view url) {
  size_t scheme = url.find("://");
  size_t begin = scheme == std::string_view::npos ? 0 : scheme + 3;
  size_t end = url.find_first_of("/?#", begin);
  std::string_view host =
      url.substr(begin, end == std::string_view::npos ? std::string_view::npos : end - begin);
  size_t at = host.rfind('@');
  if (at != std::string_view::npos) host.remove_prefix(at + 1);
  std::string lower(host);
  // The cast matters: tolower is undefined for negative char values.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

std::string KindOf(std::string_view file_type) {
  // Without a semicolon the whole text is kept. "Text/HTML ; charset=utf-8" ends up as
  // "text/html".
  std::string_view kind = file_type.substr(0, file_type.find(';'));
  while (!kind.empty() && std::isspace(static_cast<unsigned char>(kind.back()))) kind.remove_suffix(1);
  while (!kind.empty() && std::isspace(static_cast<unsigned char>(kind.front()))) kind.remove_prefix(1);
  std::string lower(kind);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

Waterfall BuildWaterfall(const PageView& page) {
  Waterfall waterfall;
  for (size_t i = 0; i < page.elements.size(); ++i) {
    const Element& element = page.elements[i];
    WaterfallBar bar;
    // The index is taken before the sort, so a bar still finds its element afterwards.
    bar.element = static_cast<int>(i);
    bar.start = element.start;
    for (int phase = 0; phase < kPhaseCount; ++phase)
      bar.phases[phase] = element.Phase(static_cast<Phase>(phase));
    bar.total = element.Total();
    waterfall.bars.push_back(bar);
  }
  std::stable_sort(waterfall.bars.begin(), waterfall.bars.end(),
                   [](const WaterfallBar& a, const WaterfallBar& b) { return a.start < b.start; });
  // The floor of 1 keeps an empty page from giving an axis of no length.
  int end = std::max(
      {1, page.milestones.start_render, page.milestones.first_screen, page.milestones.document_complete});
  for (const WaterfallBar& bar : waterfall.bars) end = std::max(end, bar.start + bar.total);
  waterfall.axis_end = end;
  return waterfall;
}

std::vector<IdleGap> FindIdleGaps(const std::vector<WaterfallBar>& bars, int min_ms) {
  // Sorting pointers leaves the caller's bars untouched and lets them come in any order.
  std::vector<const WaterfallBar*> by_start;
  for (const WaterfallBar& bar : bars) by_start.push_back(&bar);
  std::stable_sort(by_start.begin(), by_start.end(),
                   [](const WaterfallBar* a, const WaterfallBar* b) { return a->start < b->start; });
  std::vector<IdleGap> gaps;
  bool any = false;
  int busy_until = 0;
  for (const WaterfallBar* bar : by_start) {
    // Time before the first bar is no gap. A min_ms below 1 is raised to 1, so bars that touch
    // don't yield gaps of zero length.
    if (any && bar->start - busy_until >= std::max(min_ms, 1)) gaps.push_back({busy_until, bar->start});
    // A long bar can outlast later ones, hence the maximum. With bars 0 to 100 and 10 to 30 and a
    // third starting at 150, busy_until stays 100 and the gap is 100 to 150.
    busy_until = any ? std::max(busy_until, bar->start + bar->total) : bar->start + bar->total;
    any = true;
  }
  return gaps;
}

std::vector<SplitRow> SplitByHost(const std::vector<Element>& elements) {
  return SplitBy(elements, [](const Element& element) { return HostOf(element.url); });
}

std::vector<SplitRow> SplitByKind(const std::vector<Element>& elements) {
  return SplitBy(elements, [](const Element& element) { return KindOf(element.file_type); });
}

std::vector<HostTiming> TimingsByHost(const std::vector<Element>& elements) {
  std::vector<HostTiming> hosts;
  for (const Element& element : elements) {
    std::string host = HostOf(element.url);
    if (host.empty()) host = kUnknown;
    // A linear search keeps hosts in order of first appearance, which a sorted map would lose.
    auto found =
        std::find_if(hosts.begin(), hosts.end(), [&](const HostTiming& h) { return h.host == host; });
    // The reference is used only within this pass, since a later emplace_back may move the
    // entries.
    HostTiming& timing = found != hosts.end() ? *found : hosts.emplace_back(HostTiming{host});
    // Either sign is enough: a flagged lookup of 0 ms still counts, and so does a time without the
    // flag.
    if (element.dns_flag || element.Phase(kDns) > 0) {
      ++timing.lookups;
      timing.dns_ms += element.Phase(kDns);
    }
    if (element.new_connection || element.Phase(kConnect) > 0) {
      ++timing.connections;
      // TLS time is added to the connect time: 30 ms and 45 ms add 75.
      timing.connect_ms += element.Phase(kConnect) + element.Phase(kSsl);
    }
  }
  return hosts;
}

}  // namespace chart
