#include "tools/pictrim/row_ring.h"

#include <gtest/gtest.h>

#include <thread>

namespace pictrim {
namespace {

// A producer far ahead of its consumer through a ring of two slots: every
// row arrives once, in order, unchanged by the rows filled after it.
TEST(RowRing, RowsArriveInOrderThroughFewSlots) {
  RowRing ring(3, 2);
  std::thread producer([&] {
    for (uint8_t row = 0; row < 100; ++row) {
      uint8_t* slot = ring.SlotToFill();
      ASSERT_NE(slot, nullptr);
      slot[0] = slot[1] = slot[2] = row;
      ring.Filled();
    }
    ring.Close(true);
  });
  for (uint8_t expected = 0; expected < 100; ++expected) {
    const uint8_t* row = ring.NextRow();
    ASSERT_NE(row, nullptr) << int(expected);
    EXPECT_EQ(row[0], expected);
    EXPECT_EQ(row[2], expected);
  }
  EXPECT_EQ(ring.NextRow(), nullptr);
  EXPECT_TRUE(ring.ok());
  producer.join();
}

TEST(RowRing, AFailedProducerEndsTheRowsAndAStoppedConsumerEndsTheProducer) {
  RowRing failing(1, 4);
  std::thread producer([&] {
    *failing.SlotToFill() = 7;
    failing.Filled();
    failing.Close(false);
  });
  EXPECT_EQ(*failing.NextRow(), 7);
  EXPECT_EQ(failing.NextRow(), nullptr);
  EXPECT_FALSE(failing.ok());
  producer.join();

  // A producer waiting for a free slot is let go when the consumer stops.
  RowRing full(1, 1);
  std::thread waiting([&] {
    while (uint8_t* slot = full.SlotToFill()) {
      *slot = 1;
      full.Filled();
    }
  });
  EXPECT_NE(full.NextRow(), nullptr);
  full.Stop();
  waiting.join();
  EXPECT_EQ(full.NextRow(), nullptr);
  EXPECT_FALSE(full.ok());
}

}  // namespace
}  // namespace pictrim
