#pragma once
// What the benchmark's counting plug-ins report to the benchmark program,
// which exports the tally; the plug-ins find it with dlsym.

#include <atomic>

struct ChartBenchTally {
  std::atomic<long> elements{0};
  std::atomic<long> bytes{0};
  std::atomic<int> page_ends{0};
};

extern "C" ChartBenchTally* ChartBenchTallyInstance();
