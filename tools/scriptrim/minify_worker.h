#pragma once
// MinifyWorker: the minifier's run: takes paths off the queue one at a time,
// writes each minified script beside its source, and reports log lines and
// progress (0, then 5 and 90 for every file, 100 at the end).
//
// Threads: runs on its own thread with the interface language applied;
// the window thread may append to the queue meanwhile. The report is called
// on the worker's thread.

#include <string>

#include "tools/common/path_queue.h"

namespace scriptrim {

class MinifyReport {
 public:
  virtual ~MinifyReport() = default;
  virtual void Log(std::string line) = 0;
  virtual void Progress(int percent) = 0;
};

void MinifyWorker(tools::PathQueue& queue, MinifyReport& report);

}  // namespace scriptrim
