#pragma once
// CompressWorker: the JPEG tool's batch: takes paths off the queue one at a
// time, re-compresses JPEGs and converts bitmaps next to their sources, and
// reports log lines and the batch's progress. A JPEG result larger than its
// source is deleted again and the source named as the result.
//
// Threads: the worker runs on its own thread, with the interface language
// applied; the window thread appends to the queue and the total meanwhile.
// The report is called on the worker's thread.

#include <atomic>
#include <cstdint>
#include <string>

#include "tools/common/path_queue.h"

namespace pictrim {

class CompressReport {
 public:
  virtual ~CompressReport() = default;
  virtual void Log(std::string line) = 0;
  // 0..100; called only when the percent changes.
  virtual void Progress(int percent) = 0;
};

// What the dialog and its worker share.
struct CompressBatch {
  tools::PathQueue queue;
  std::atomic<int> total{0};  // files queued since the last batch ended
};

// The batch's percent when the codec reports (done, out of): with two or
// more files the share of files taken off the queue, with one the codec's
// own share, with none 100.
int BatchPercent(int total, size_t still_queued, int done, int out_of);

// "%d.%d" KB as the log shows sizes: whole kilobytes, then the thousandths
// without leading zeros (1034 bytes: 1 and 9).
struct KbFigure {
  int whole;
  int thousandths;
};
KbFigure ToKb(int64_t bytes);

// Drains batch.queue at quality (1..100); sets the total back to 0 at the end.
void CompressWorker(CompressBatch& batch, int quality, CompressReport& report);

}  // namespace pictrim
