/*
 * Reads std::chrono::steady_clock and converts its count to fractional seconds.
 */
#include "browser/monotonic_clock.h"

#include <chrono>

namespace browser {

double MonotonicSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace browser
