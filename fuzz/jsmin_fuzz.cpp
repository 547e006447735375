// The JavaScript minifier on arbitrary text.
#include <string>

#include "fuzz/fuzz_support.h"
#include "tools/scriptrim/jsmin.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string output;
  JsMinText(fuzz_support::AsText(data, size), &output);
  return 0;
}
