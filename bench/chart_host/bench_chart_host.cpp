// Posts 10,000 elements from four threads into the chart host and delivers
// them to nine plug-ins, against the same posts into the queue alone (no
// output thread). Prints both rates (the best of several runs) and, last,
// the ratio of the host's time to posting alone; the target is at most 3.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "app/chart_manager.h"
#include "bench/chart_host/chart_bench_tally.h"

extern "C" ChartBenchTally* ChartBenchTallyInstance() {
  static ChartBenchTally tally;
  return &tally;
}

namespace {

constexpr int kPosters = 4;
constexpr int kElements = 10000;
constexpr int kRuns = 7;
constexpr int kPlugins = 9;

using Clock = std::chrono::steady_clock;

// Four posters, each with its share of elements as the interception library
// delivers them: texts in buffers that the poster reuses after each post.
void PostFromFourThreads(app::ChartManager& manager) {
  std::vector<std::thread> posters;
  for (int poster = 0; poster < kPosters; ++poster) {
    posters.emplace_back([&manager, poster] {
      std::string url, request_header, response_header;
      char file_type[] = "application/javascript", code[] = "200", ip[] = "10.0.0.7";
      for (int i = poster; i < kElements; i += kPosters) {
        url = "http://cdn.example.test/static/assets/file" + std::to_string(i) + ".js";
        request_header = "GET /static/assets/file" + std::to_string(i) +
                         ".js HTTP/1.1\r\nHost: cdn.example.test\r\nUser-Agent: Mozilla/5.0 (X11; Linux x86_64)\r\n"
                         "Accept: */*\r\nAccept-Encoding: gzip, deflate\r\n\r\n";
        response_header = "HTTP/1.1 200 OK\r\nContent-Type: application/javascript\r\nContent-Length: " +
                          std::to_string(1000 + i) + "\r\nCache-Control: max-age=3600\r\n\r\n";
        _HttpHookElementA element{};
        element.id = i;
        element.url = url.data();
        element.file_type = file_type;
        element.response_code = code;
        element.server_ip = ip;
        element.request_header = request_header.data();
        element.response_header = response_header.data();
        element.download_size = 1000 + i;
        element.wait_time = 40 + i % 50;
        manager.OutputElement(&element);
      }
    });
  }
  for (std::thread& poster : posters) poster.join();
}

double Seconds(Clock::duration duration) { return std::chrono::duration<double>(duration).count(); }

// Posting alone: the queue fills, nothing is delivered; a reset drains it
// after the clock stops.
double PostingAlone(app::ChartManager& manager) {
  manager.StopOutputThread();
  const auto start = Clock::now();
  PostFromFourThreads(manager);
  const double seconds = Seconds(Clock::now() - start);
  manager.ResetOutput();
  return seconds;
}

// The host: posting while the output thread delivers, until every plug-in
// has seen the page end that follows the last element.
double PostedAndDelivered(app::ChartManager& manager) {
  ChartBenchTally& tally = *ChartBenchTallyInstance();
  manager.ResetOutput();
  const int ends_before = tally.page_ends.load();
  const long elements_before = tally.elements.load();
  const auto start = Clock::now();
  PostFromFourThreads(manager);
  manager.PostChartEvent(app::ChartEvent::PageEnd());
  for (int ends = tally.page_ends.load(); ends < ends_before + kPlugins; ends = tally.page_ends.load()) {
    tally.page_ends.wait(ends);
  }
  const double seconds = Seconds(Clock::now() - start);
  if (tally.elements.load() - elements_before != long{kElements} * kPlugins) {
    std::fprintf(stderr, "bench_chart_host: %ld deliveries, not %ld\n", tally.elements.load() - elements_before,
                 long{kElements} * kPlugins);
  }
  return seconds;
}

}  // namespace

int main() {
  app::ChartManager manager(nullptr);
  manager.LoadChartPlugins(BENCH_CHART_PLUGIN_FOLDER);
  if (manager.plugins().size() != kPlugins) {
    std::fprintf(stderr, "bench_chart_host: %zu plug-ins loaded from %s\n", manager.plugins().size(),
                 BENCH_CHART_PLUGIN_FOLDER);
    return 1;
  }
  for (const auto& record : manager.plugins()) {
    GtkWidget* page = nullptr;
    record->CreateTabInterface(nullptr, 0, &page, &record->tab_object);
  }
  double posting = 1e9, host = 1e9;
  for (int run = 0; run < kRuns; ++run) {
    posting = std::min(posting, PostingAlone(manager));
    host = std::min(host, PostedAndDelivered(manager));
  }
  manager.StopOutputThread();
  manager.UnloadChartPlugins();
  std::printf("elements: %d from %d threads to %d plug-ins\n", kElements, kPosters, kPlugins);
  std::printf("posting alone:        %8.2f ms  %10.0f elements/s\n", posting * 1e3, kElements / posting);
  std::printf("posted and delivered: %8.2f ms  %10.0f elements/s\n", host * 1e3, kElements / host);
  std::printf("ratio host / posting alone: %.2f (target <= 3)\n", host / posting);
  return 0;
}
