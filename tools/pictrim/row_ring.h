#pragma once
// Picture rows handed from one thread to another through a few slots: a
// producer fills slot after slot, a consumer takes the rows in the same
// order, and each side waits only while the other is a whole ring ahead or
// behind. One producer thread and one consumer thread; any two threads.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace pictrim {

class RowRing {
 public:
  RowRing(size_t row_bytes, size_t slots);

  // Producer: the next slot to fill, once the consumer has freed it; null
  // when the consumer stopped.
  uint8_t* SlotToFill();
  // Producer: the slot just filled holds the next row.
  void Filled();
  // Producer: no more rows come; `ok` false tells that producing failed.
  void Close(bool ok);

  // Consumer: the next row (the row taken before is freed); null once the
  // rows are over, which `ok()` then tells a complete from a failed end of.
  const uint8_t* NextRow();
  // Consumer: no more rows are wanted; the producer's waits end.
  void Stop();
  // After NextRow gave null: whether the producer closed without failing.
  bool ok();

 private:
  uint8_t* Slot(uint64_t row) { return rows_.data() + (row % slots_) * row_bytes_; }

  const size_t row_bytes_;
  const size_t slots_;
  std::vector<uint8_t> rows_;
  std::mutex lock_;
  std::condition_variable changed_;
  uint64_t filled_ = 0;  // rows the producer published
  uint64_t taken_ = 0;   // rows the consumer took; all but the last are free again
  bool closed_ = false;
  bool ok_ = false;
  bool stopped_ = false;
};

}  // namespace pictrim
