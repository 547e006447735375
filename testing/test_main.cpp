// Test entry point: the whole test process runs inside a private home (see
// TestHome), so code that reads HOME or the XDG folders at start never sees
// the real ones.

#include <gtest/gtest.h>

#include "testing/test_home.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  testing_support::TestHome home;
  return RUN_ALL_TESTS();
}
