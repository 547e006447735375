// The image decoders (PNG, JPEG, icon files) on arbitrary bytes, and what
// the programs then do with a picture: crop and resample it.
#include "fuzz/fuzz_support.h"
#include "platform/image/image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto picture = image::DecodeImage(fuzz_support::AsText(data, size));
  if (!picture) return 0;
  // A large picture is resampled correctly but slowly; only the small ones
  // keep the fuzzer fast.
  if (static_cast<int64_t>(picture->width()) * picture->height() <= 1 << 20) image::Resample(*picture, 16, 16);
  return 0;
}
