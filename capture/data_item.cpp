#include "capture/data_item.h"

#include <chrono>
#include <ctime>

namespace capture {

uint64_t LocalFileTimeNow() {
  // FILETIME counts 100 ns steps from 1601-01-01; local time is UTC moved by
  // the zone's offset at this moment.
  constexpr uint64_t kSecondsFrom1601To1970 = 11644473600ULL;
  const auto now = std::chrono::system_clock::now();
  const auto milliseconds =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  std::time_t seconds = static_cast<std::time_t>(milliseconds / 1000);
  std::tm local{};
  localtime_r(&seconds, &local);
  const int64_t local_milliseconds = milliseconds + int64_t{local.tm_gmtoff} * 1000;
  return (kSecondsFrom1601To1970 * 1000 + static_cast<uint64_t>(local_milliseconds)) * 10000;
}

}  // namespace capture
