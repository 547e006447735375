// Re-compressing a JPEG file of arbitrary bytes, and converting it as a bitmap.
#include "fuzz/fuzz_support.h"
#include "platform/folders.h"
#include "tools/pictrim/jpeg_compression.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto source = fuzz_support::WriteScratchFile("picture.jpg", data, size);
  auto output = platform::PrivateTempFolder() / "picture_out.jpg";
  const pictrim::CodecProgress ignore_progress = [](int, int) {};
  pictrim::RecompressJpeg(source, output, 75, ignore_progress);
  auto bitmap = fuzz_support::WriteScratchFile("picture.bmp", data, size);
  pictrim::BmpToJpeg(bitmap, output, 75, ignore_progress);
  return 0;
}
