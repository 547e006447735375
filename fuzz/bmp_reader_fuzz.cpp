// The bitmap reader on arbitrary bytes.
#include <string>

#include "fuzz/fuzz_support.h"
#include "tools/pictrim/bmp_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  pictrim::ReadBmp(fuzz_support::AsText(data, size), &error);
  return 0;
}
