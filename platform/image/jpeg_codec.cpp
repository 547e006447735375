// JPEG through libjpeg, its errors caught by the trap of jpeg_error_trap.h.
#include <algorithm>
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/image/codecs.h"
#include "platform/image/jpeg_error_trap.h"

namespace image {
namespace {

// Keeps the libjpeg state and its trap together. info.err points into trap, so a Decoder must not
// be copied or moved once that pointer is set.
struct Decoder {
  jpeg_decompress_struct info;
  JpegErrorTrap trap;
};

bool ReadHeader(Decoder* decoder, const unsigned char* bytes, unsigned long size) {
  // A libjpeg error jumps back here and makes setjmp return non-zero. The jump target is valid
  // only while this function runs, so each helper that calls libjpeg sets its own. The helpers
  // keep no locals with destructors, since the jump would skip them.
  if (setjmp(decoder->trap.jump)) return false;
  jpeg_mem_src(&decoder->info, bytes, size);
  jpeg_read_header(&decoder->info, TRUE);
  // Must come after jpeg_read_header, which picks a default colour space, and before the output
  // dimensions are worked out.
  decoder->info.out_color_space = JCS_RGB;
  jpeg_calc_output_dimensions(&decoder->info);
  return true;
}

bool ReadPixels(Decoder* decoder, unsigned char* pixels, size_t stride, unsigned rows) {
  if (setjmp(decoder->trap.jump)) return false;
  jpeg_start_decompress(&decoder->info);
  // The caller sized the buffer for three channels and this many rows; any other layout would not
  // fit it.
  if (decoder->info.output_components != 3 || decoder->info.output_height != rows) return false;
  // libjpeg advances output_scanline itself, so it serves as both loop counter and row index.
  while (decoder->info.output_scanline < rows) {
    JSAMPROW row = pixels + stride * decoder->info.output_scanline;
    jpeg_read_scanlines(&decoder->info, &row, 1);
  }
  jpeg_finish_decompress(&decoder->info);
  return true;
}

struct Encoder {
  jpeg_compress_struct info;
  JpegErrorTrap trap;
  unsigned char* output;
  unsigned long output_size;
};

bool WritePixels(Encoder* encoder, const unsigned char* pixels, size_t stride, int width, int height,
                 int quality) {
  if (setjmp(encoder->trap.jump)) return false;
  jpeg_mem_dest(&encoder->info, &encoder->output, &encoder->output_size);
  encoder->info.image_width = static_cast<JDIMENSION>(width);
  encoder->info.image_height = static_cast<JDIMENSION>(height);
  encoder->info.input_components = 3;
  encoder->info.in_color_space = JCS_RGB;
  // The defaults depend on in_color_space, so that is set before; they also reset the quality, so
  // quality is set after.
  jpeg_set_defaults(&encoder->info);
  jpeg_set_quality(&encoder->info, quality, TRUE);
  jpeg_start_compress(&encoder->info, TRUE);
  while (encoder->info.next_scanline < encoder->info.image_height) {
    // The row type of libjpeg is not const, but compression only reads the row.
    JSAMPROW row = const_cast<unsigned char*>(pixels) + stride * encoder->info.next_scanline;
    jpeg_write_scanlines(&encoder->info, &row, 1);
  }
  jpeg_finish_compress(&encoder->info);
  return true;
}

}  // namespace

std::optional<Bitmap> DecodeJpeg(std::string_view bytes, std::string* error) {
  Decoder decoder;
  InstallJpegErrorTrap(decoder.trap);
  decoder.info.err = &decoder.trap.manager;
  jpeg_create_decompress(&decoder.info);
  auto data = reinterpret_cast<const unsigned char*>(bytes.data());
  std::optional<Bitmap> result;
  if (ReadHeader(&decoder, data, bytes.size())) {
    const JDIMENSION width = decoder.info.output_width, height = decoder.info.output_height;
    // A side beyond kMaxSide is turned into 0 before the cast to int. The constructor then gives
    // an empty bitmap, just as it does for too many pixels, and one test below covers both.
    Bitmap bitmap(width > kMaxSide ? 0 : static_cast<int>(width), height > kMaxSide ? 0 : static_cast<int>(height),
                  PixelFormat::kRgb);
    if (bitmap.empty())
      std::snprintf(decoder.trap.message, sizeof decoder.trap.message, "image too large");
    else if (ReadPixels(&decoder, bitmap.data(), bitmap.stride(), height))
      result = std::move(bitmap);
    else if (!decoder.trap.message[0])
      std::snprintf(decoder.trap.message, sizeof decoder.trap.message, "unexpected output layout");
  }
  jpeg_destroy_decompress(&decoder.info);
  // Reads the message from the trap, which outlives jpeg_destroy_decompress.
  if (!result) SetError(error, std::string("JPEG: ") + decoder.trap.message);
  return result;
}

std::optional<std::string> EncodeJpeg(const Bitmap& bitmap, int quality) {
  if (bitmap.empty()) return std::nullopt;
  const Bitmap rgb = ConvertFormat(bitmap, PixelFormat::kRgb);
  Encoder encoder;
  InstallJpegErrorTrap(encoder.trap);
  encoder.info.err = &encoder.trap.manager;
  // Null and zero tell jpeg_mem_dest to allocate the output buffer itself.
  encoder.output = nullptr;
  encoder.output_size = 0;
  jpeg_create_compress(&encoder.info);
  const bool written = WritePixels(&encoder, rgb.data(), rgb.stride(), rgb.width(), rgb.height(),
                                   std::clamp(quality, 1, 100));
  jpeg_destroy_compress(&encoder.info);
  std::string bytes;
  // The final pointer and size are in place only after jpeg_finish_compress, hence the check of
  // written.
  if (written) bytes.assign(reinterpret_cast<const char*>(encoder.output), encoder.output_size);
  std::free(encoder.output);
  if (!written) return std::nullopt;
  return bytes;
}

}  // namespace image
