// Re-compressing a JPEG file of arbitrary bytes, and converting it as a bitmap.
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "tools/pictrim/jpeg_compression.h"

namespace {

// The pixels the first frame header of a JPEG stream declares; 0 when there
// is none before the scan. Bytes between segments are passed over as the
// decoder passes them.
uint64_t DeclaredPixels(const uint8_t* data, size_t size) {
  for (size_t at = 2; at + 4 <= size;) {
    if (data[at] != 0xFF || data[at + 1] == 0x00 || data[at + 1] == 0xFF) {
      ++at;
      continue;
    }
    const uint8_t marker = data[at + 1];
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame && at + 9 <= size) {
      const uint64_t height = uint64_t{data[at + 5]} << 8 | data[at + 6];
      return height * (uint64_t{data[at + 7]} << 8 | data[at + 8]);
    }
    if (marker == 0xDA) return 0;
    at += 2 + (size_t{data[at + 2]} << 8 | data[at + 3]);
  }
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const pictrim::CodecProgress ignore_progress = [](int, int) {};
  auto source = fuzz_support::WriteScratchFile("picture.jpg", data, size);
  auto output = source.parent_path() / "picture_out.jpg";
  // A large picture is re-compressed correctly but slowly; only the small
  // ones keep the fuzzer fast.
  if (DeclaredPixels(data, size) <= 1 << 22) pictrim::RecompressJpeg(source, output, 75, ignore_progress);
  auto bitmap = fuzz_support::WriteScratchFile("picture.bmp", data, size);
  pictrim::BmpToJpeg(bitmap, output, 75, ignore_progress);
  return 0;
}
