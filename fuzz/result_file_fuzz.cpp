// The result file reader on arbitrary bytes.
#include <vector>

#include "capture/result_wire.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<capture::ResultFileItem> items;
  capture::DecodeResultCollection(fuzz_support::AsText(data, size), items);
  return 0;
}
