/*
 * One mutex guards the counters and flags, and one condition variable serves both sides; rows are
 * written and read outside the lock, in slots the counters reserve.
 */
#include "tools/pictrim/row_ring.h"

namespace pictrim {

RowRing::RowRing(size_t row_bytes, size_t slots)
    : row_bytes_(row_bytes), slots_(slots), rows_(row_bytes * slots) {}

// With two slots, filled_ = 2 and taken_ = 1 still waits, since row 0 is being read; taken_ = 2
// frees it, and row 2 goes into slot 2 % 2 = 0.
uint8_t* RowRing::SlotToFill() {
  std::unique_lock hold(lock_);
  // The row the consumer took last is still in use.
  changed_.wait(hold, [&] { return stopped_ || filled_ - (taken_ == 0 ? 0 : taken_ - 1) < slots_; });
  return stopped_ ? nullptr : Slot(filled_);
}

void RowRing::Filled() {
  {
    std::lock_guard hold(lock_);
    ++filled_;
  }
  changed_.notify_all();
}

void RowRing::Close(bool ok) {
  {
    std::lock_guard hold(lock_);
    closed_ = true;
    ok_ = ok;
  }
  changed_.notify_all();
}

const uint8_t* RowRing::NextRow() {
  const uint8_t* row = nullptr;
  {
    std::unique_lock hold(lock_);
    changed_.wait(hold, [&] { return filled_ > taken_ || closed_ || stopped_; });
    // Rows published before Close are still handed out; after Stop none are.
    if (filled_ > taken_ && !stopped_) row = Slot(taken_++);
  }
  changed_.notify_all();
  return row;
}

void RowRing::Stop() {
  {
    std::lock_guard hold(lock_);
    stopped_ = true;
  }
  changed_.notify_all();
}

bool RowRing::ok() {
  std::lock_guard hold(lock_);
  return closed_ && ok_;
}

}  // namespace pictrim
