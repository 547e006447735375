/*
 * Turns a page view into two scores. For the structure score, CheckRules counts for each rule how
 * many elements it applies to and how many pass, and ScoreStructure folds the resulting shares
 * into one weighted number. For the performance score, MeasurePage first records the raw values,
 * the structure points join them as one more measure, and only then are the recorded ones graded
 * and averaged. The page is only read and results are built in locals, so calls share no changing
 * state.
 */
#include "outside/plugins/chart_score.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "outside/plugins/chart_measures.h"

namespace chart {

namespace {

bool EqualsNoCase(std::string_view a, std::string_view b) {
  // The sizes must be compared first: this form of std::equal takes no end for b and would read
  // past a shorter one.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // std::tolower is undefined for negative values, which a plain char above 127 can be,
           // hence the casts.
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

bool Contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// The groups overlap: a kind such as image/svg+xml is both text and image, so one element can
// count under the rules for both.
bool IsText(const std::string& kind) {
  return kind.starts_with("text/") || Contains(kind, "javascript") || Contains(kind, "json") ||
         Contains(kind, "xml");
}
bool IsImage(const std::string& kind) { return kind.starts_with("image/"); }
bool IsScript(const std::string& kind) {
  return Contains(kind, "javascript") || Contains(kind, "ecmascript");
}
bool IsStyle(const std::string& kind) { return kind == "text/css"; }
bool IsStatic(const std::string& kind) {
  return IsImage(kind) || IsScript(kind) || IsStyle(kind) || kind.starts_with("font/") ||
         Contains(kind, "font");
}

// An image larger than this is taken as not compressed enough.
constexpr int kLargeImageBytes = 100 * 1024;
// More scripts or style sheets than these should have been combined.
constexpr int kScriptsAllowed = 3;
constexpr int kStylesAllowed = 2;

void Count(RuleResult& rule, bool passes) {
  ++rule.applicable;
  if (passes) ++rule.passed;
}

// Substring matching also accepts a list such as "gzip, br". A missing header gives "", which
// matches nothing and counts as uncompressed.
bool IsCompressed(const Element& element) {
  std::string coding = HeaderValue(element.response_header, "Content-Encoding");
  return Contains(coding, "gzip") || Contains(coding, "br") || Contains(coding, "deflate");
}

// The order sets the precedence: no-store or no-cache refuses outright, then max-age decides
// alone, and Expires matters only when there is no max-age. "max-age=600, public" yields 600,
// because atoi stops at the comma, and passes; "max-age=0" fails even beside an Expires header.
bool IsCacheable(const Element& element) {
  std::string control = HeaderValue(element.response_header, "Cache-Control");
  if (Contains(control, "no-store") || Contains(control, "no-cache")) return false;
  size_t age = control.find("max-age=");
  if (age != std::string::npos) return std::atoi(control.c_str() + age + 8) > 0;
  return !HeaderValue(element.response_header, "Expires").empty();
}

// The host of the page's own document: the first element's.
std::string PageHost(const PageView& page) {
  const Element* first = nullptr;
  // The elements need not be sorted by start. The strict comparison keeps the earlier entry on a
  // tie, as MeasurePage does for its base document, so both settle on the same element.
  for (const Element& element : page.elements)
    if (first == nullptr || element.start < first->start) first = &element;
  return first != nullptr ? HostOf(first->url) : "";
}

void CheckRules(const PageView& page, std::array<RuleResult, kRuleCount>& rules) {
  const std::string page_host = PageHost(page);
  int scripts = 0, styles = 0;
  for (const Element& element : page.elements) {
    const std::string kind = KindOf(element.file_type);
    // A missing Connection header passes; only an explicit "close" fails.
    Count(rules[kKeepAlive], !EqualsNoCase(HeaderValue(element.response_header, "Connection"), "close"));
    if (IsText(kind)) Count(rules[kGzipText], IsCompressed(element));
    if (IsImage(kind)) Count(rules[kCompressImage], element.download_size <= kLargeImageBytes);
    if (IsStatic(kind)) {
      Count(rules[kCacheStatic], IsCacheable(element));
      Count(rules[kCookies], HeaderValue(element.request_header, "Cookie").empty());
      Count(rules[kUseCdn], HostOf(element.url) != page_host);
    }
    if (IsScript(kind)) {
      ++scripts;
      Count(rules[kMinifyJs], Contains(element.url, ".min.") || IsCompressed(element));
    }
    if (IsStyle(kind)) ++styles;
    Count(rules[kNoEtags], HeaderValue(element.response_header, "ETag").empty());
  }
  // Combining is judged per page: each file beyond the allowance counts as
  // one that should not have been there.
  RuleResult& combine = rules[kCombineJsCss];
  // The two allowances are separate. Five scripts and one style sheet give 6 applicable and 3 + 1
  // = 4 passed; the unused style sheet place does not excuse a fourth script.
  combine.applicable = scripts + styles;
  combine.passed = std::min(scripts, kScriptsAllowed) + std::min(styles, kStylesAllowed);
  // Shares are computed last, once the counts are final. The cast avoids integer division, which
  // would turn every partial share into 0.
  for (RuleResult& rule : rules)
    rule.share = rule.applicable > 0 ? static_cast<double>(rule.passed) / rule.applicable : 1.0;
}

// An empty list gives 0 rather than a division by zero, so a page without a single DNS lookup
// reports 0 ms, which meets the first bound of a '<' row.
double Mean(const std::vector<int>& values) {
  if (values.empty()) return 0;
  double sum = 0;
  for (int value : values) sum += value;
  return sum / values.size();
}

// For example, 24000 bytes in 253 ms are 23.44 KB in 0.253 s, about 92.6 KB/s. A time of zero or
// less gives 0.
double KilobytesPerSecond(long long bytes, int ms) { return ms > 0 ? bytes / 1024.0 / (ms / 1000.0) : 0; }

void Record(PerformanceScore& score, chart::Measure measure, double value) {
  score.measures[measure].measured = true;
  score.measures[measure].value = value;
}

void MeasurePage(const PageView& page, PerformanceScore& score) {
  const Milestones& times = page.milestones;
  // Recorded before the empty check because it needs no elements; everything below does.
  if (times.first_screen > 0) Record(score, kFirstScreenTime, times.first_screen / 1000.0);
  if (page.elements.empty()) return;
  long long bytes = 0, painted_bytes = 0;
  // Starts at document complete and is pushed out by any element ending later, so late downloads
  // lengthen the time their bytes are divided by.
  int page_end = times.document_complete, ok = 0;
  std::vector<int> dns, connect, wait;
  const Element* base = &page.elements.front();
  for (const Element& element : page.elements) {
    bytes += std::max(element.download_size, 0);
    // An element counts with its full size or not at all: one still loading at start render adds
    // nothing.
    if (times.start_render > 0 && element.End() <= times.start_render)
      painted_bytes += std::max(element.download_size, 0);
    page_end = std::max(page_end, element.End());
    // Elements without a lookup or a connect of their own are left out so that they don't pull the
    // averages down, whereas the wait below is averaged over all elements.
    if (element.Phase(kDns) > 0) dns.push_back(element.Phase(kDns));
    if (element.Phase(kConnect) > 0) connect.push_back(element.Phase(kConnect));
    wait.push_back(element.Phase(kWait));
    // An empty or non-numeric code becomes 0 and so counts as not right; redirects and 304 count
    // as right.
    int code = std::atoi(element.response_code.c_str());
    if (code >= 200 && code < 400) ++ok;
    if (element.start < base->start) base = &element;
  }
  Record(score, kDownloadSpeed, KilobytesPerSecond(bytes, page_end));
  if (base->Total() > 0) Record(score, kBaseDocSpeed, KilobytesPerSecond(base->download_size, base->Total()));
  if (times.start_render > 0)
    Record(score, kPaintSpeed, KilobytesPerSecond(painted_bytes, times.start_render));
  Record(score, kAverageDns, Mean(dns));
  Record(score, kAverageConnect, Mean(connect));
  Record(score, kAverageRespond, Mean(wait));
  Record(score, kRightElements, 100.0 * ok / page.elements.size());
}

}  // namespace

// Returns the first match, so a repeated header's later lines are ignored. An empty value can't be
// told from a missing header.
std::string HeaderValue(std::string_view text, std::string_view name) {
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // The line is consumed before it is examined, so the continue below still advances. A last
    // line without a newline empties the text and ends the loop.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // Splitting at the first colon keeps later ones in the value. A status line without a colon is
    // skipped.
    size_t colon = line.find(':');
    if (colon == std::string_view::npos || !EqualsNoCase(line.substr(0, colon), name)) continue;
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    while (!value.empty() && (value.back() == '\r' || value.back() == ' ')) value.remove_suffix(1);
    return std::string(value);
  }
  return "";
}

// Bounds must run from best to worst, since the first one met wins. With '>' and {120, 80, 50, 30,
// 0}, 100 misses 120 but meets 80, giving grade 1. A value equal to a bound meets it, and any
// direction other than '<' is read as '>'.
int GradeOf(double value, const ThresholdRow& row) {
  for (int grade = 0; grade < 5; ++grade) {
    const double bound = row.bounds[grade];
    if (row.direction == '<' ? value <= bound : value >= bound) return grade;
  }
  return 5;
}

StructureScore ScoreStructure(const PageView& page, const std::array<int, kRuleCount>& weights) {
  StructureScore score;
  CheckRules(page, score.rules);
  double weighted = 0, total = 0;
  for (int rule = 0; rule < kRuleCount; ++rule) {
    // A negative weight counts as 0, which keeps the mean within 0 to 100.
    const double weight = std::max(weights[rule], 0);
    weighted += weight * score.rules[rule].share;
    total += weight;
  }
  score.points = total > 0 ? static_cast<int>(std::lround(100 * weighted / total)) : 0;
  return score;
}

PerformanceScore ScorePerformance(const PageView& page, const ChartSettings& settings) {
  PerformanceScore score;
  MeasurePage(page, score);
  // An empty page is excluded because its rules would all pass with share 1 and earn structure
  // points for nothing.
  if (!page.elements.empty()) Record(score, kPageStruct, ScoreStructure(page, settings.rule_weights).points);
  double weighted = 0, total = 0;
  for (int measure = 0; measure < kMeasureCount; ++measure) {
    MeasureResult& result = score.measures[measure];
    // A skipped measure adds neither points nor weight, so the remaining rows share the whole
    // mean.
    if (!result.measured) continue;
    result.grade = GradeOf(result.value, settings.rows[measure]);
    result.points = 100 - 20 * result.grade;
    weighted += static_cast<double>(settings.rows[measure].weight) * result.points;
    // A row with weight 0 is still graded and still marks the score as measured; it just doesn't
    // move the mean.
    total += settings.rows[measure].weight;
    score.measured = true;
  }
  score.points = total > 0 ? static_cast<int>(std::lround(weighted / total)) : 0;
  return score;
}

// Indexed directly by the enumerator without a range check, so the captions must stay in enum
// order. A forgotten entry would still compile and leave a null pointer.
const char* RuleCaption(Rule rule) {
  static constexpr const char* kCaptions[kRuleCount] = {"保持连接",         "压缩文本",   "压缩图片",
                                                        "缓存静态文件",     "合并JS/CSS", "精简JS",
                                                        "无Cookie静态文件", "去掉ETag",   "使用CDN"};
  return kCaptions[rule];
}

const char* MeasureCaption(Measure measure) {
  static constexpr const char* kCaptions[kMeasureCount] = {
      "页面下载速度", "基础文档下载速度", "渲染速度",     "首屏时间",    "平均DNS时间",
      "平均连接时间", "平均响应时间",     "正确元素比例", "页面结构评分"};
  return kCaptions[measure];
}

// The units must match what MeasurePage records: first screen is divided down to seconds there,
// while the averages stay in milliseconds.
const char* MeasureUnit(Measure measure) {
  static constexpr const char* kUnits[kMeasureCount] = {"KB/s", "KB/s", "KB/s", "s", "ms",
                                                        "ms",   "ms",   "%",    "分"};
  return kUnits[measure];
}

// Unlike the other captions this takes a plain int, so a grade outside 0 to 5 yields "".
const char* GradeCaption(int grade) {
  static constexpr const char* kCaptions[6] = {"优", "良", "中", "差", "很差", "不及格"};
  return grade >= 0 && grade <= 5 ? kCaptions[grade] : "";
}

}  // namespace chart
