// libjpeg's errors are caught by the image library's trap: each setjmp sits
// in a small function whose frame holds only plain C data.
#include "tools/pictrim/jpeg_compression.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "platform/atomic_file.h"
#include "platform/debug_trace.h"
#include "platform/image/jpeg_error_trap.h"
#include "tools/pictrim/bmp_reader.h"
#include "tools/pictrim/raw_image.h"

namespace pictrim {
namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePointer = std::unique_ptr<std::FILE, FileCloser>;

// Progress between scanlines, from a function libjpeg never calls back
// into: a jump out of libjpeg lands in a frame without destructors.
// Decoding moves from 3 to 50 percent, encoding from 50 to 100.
void ReportLine(const CodecProgress* progress, unsigned lines_done, unsigned height, int first, int last) {
  (*progress)(first + static_cast<int>(uint64_t{lines_done} * (last - first) / height), 100);
}

struct Decoder {
  jpeg_decompress_struct info;
  image::JpegErrorTrap trap;
};

bool ReadHeader(Decoder* decoder, std::FILE* source) {
  if (setjmp(decoder->trap.jump)) return false;
  jpeg_stdio_src(&decoder->info, source);
  jpeg_read_header(&decoder->info, TRUE);
  jpeg_calc_output_dimensions(&decoder->info);
  return true;
}

bool ReadPixels(Decoder* decoder, RawImage* image, const CodecProgress* progress) {
  if (setjmp(decoder->trap.jump)) return false;
  jpeg_start_decompress(&decoder->info);
  (*progress)(2, 100);
  while (decoder->info.output_scanline < decoder->info.output_height) {
    JSAMPROW row = image->row(static_cast<int>(decoder->info.output_scanline));
    jpeg_read_scanlines(&decoder->info, &row, 1);
    ReportLine(progress, decoder->info.output_scanline, decoder->info.output_height, 3, 50);
  }
  jpeg_finish_decompress(&decoder->info);
  return true;
}

std::optional<RawImage> DecodeJpegFile(std::FILE* source, const CodecProgress& progress) {
  Decoder decoder;
  image::InstallJpegErrorTrap(decoder.trap, /*cut_short_is_error=*/true);
  decoder.info.err = &decoder.trap.manager;
  jpeg_create_decompress(&decoder.info);
  std::optional<RawImage> result;
  if (ReadHeader(&decoder, source)) {
    RawImage image;
    image.width = static_cast<int>(decoder.info.output_width);
    image.height = static_cast<int>(decoder.info.output_height);
    image.components = decoder.info.output_components;
    if (int64_t{image.width} * image.height <= kMaxImagePixels) {
      image.pixels.resize(image.stride() * image.height);
      if (ReadPixels(&decoder, &image, &progress)) result = std::move(image);
    } else {
      std::snprintf(decoder.trap.message, sizeof decoder.trap.message, "image too large");
    }
  }
  if (!result) DebugTrace("+++++JPEG decoding failed: %s+++++\n", decoder.trap.message);
  jpeg_destroy_decompress(&decoder.info);
  return result;
}

struct Encoder {
  jpeg_compress_struct info;
  image::JpegErrorTrap trap;
};

bool WritePixels(Encoder* encoder, std::FILE* output, const RawImage* image, int quality,
                 const CodecProgress* progress) {
  if (setjmp(encoder->trap.jump)) return false;
  jpeg_stdio_dest(&encoder->info, output);
  encoder->info.image_width = static_cast<JDIMENSION>(image->width);
  encoder->info.image_height = static_cast<JDIMENSION>(image->height);
  encoder->info.input_components = image->components;
  encoder->info.in_color_space = image->components == 1 ? JCS_GRAYSCALE : image->bgr ? JCS_EXT_BGR : JCS_RGB;
  jpeg_set_defaults(&encoder->info);
  jpeg_set_quality(&encoder->info, quality, TRUE);
  jpeg_start_compress(&encoder->info, TRUE);
  while (encoder->info.next_scanline < encoder->info.image_height) {
    JSAMPROW row = const_cast<uint8_t*>(image->row(static_cast<int>(encoder->info.next_scanline)));
    jpeg_write_scanlines(&encoder->info, &row, 1);
    ReportLine(progress, encoder->info.next_scanline, encoder->info.image_height, 50, 100);
  }
  jpeg_finish_compress(&encoder->info);
  return true;
}

// The encoded picture, in memory until it is complete.
std::optional<std::string> EncodeJpeg(const RawImage& image, int quality, const CodecProgress& progress) {
  char* buffer = nullptr;
  size_t size = 0;
  FilePointer memory(open_memstream(&buffer, &size));
  if (!memory) return std::nullopt;
  Encoder encoder;
  image::InstallJpegErrorTrap(encoder.trap);
  encoder.info.err = &encoder.trap.manager;
  jpeg_create_compress(&encoder.info);
  const bool written = WritePixels(&encoder, memory.get(), &image, std::clamp(quality, 1, 100), &progress);
  if (!written) DebugTrace("+++++JPEG encoding failed: %s+++++\n", encoder.trap.message);
  jpeg_destroy_compress(&encoder.info);
  memory.reset();
  std::optional<std::string> bytes;
  if (written) bytes.emplace(buffer, size);
  std::free(buffer);
  return bytes;
}

// Encodes and writes; 0, kEncodingFailed or kOutputNotCreated.
int WriteJpeg(const RawImage& image, const std::filesystem::path& output, int quality,
              const CodecProgress& progress) {
  const std::optional<std::string> bytes = EncodeJpeg(image, quality, progress);
  if (!bytes) return kEncodingFailed;
  // A derived picture: written whole or not at all, without waiting for the disk.
  return platform::ReplaceFileAtomically(output, *bytes, /*flush_to_disk=*/false) ? 0 : kOutputNotCreated;
}

// The largest 24-bit bitmap within kMaxImagePixels, with room for padding.
constexpr uintmax_t kMaxBitmapFileBytes = uintmax_t{kMaxImagePixels} * 4;

// A whole file of at most max_bytes, in one read where it can; nothing when
// it cannot be opened or read, or is larger.
std::optional<std::string> ReadSmallFile(const std::filesystem::path& path, uintmax_t max_bytes) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat info;
  std::optional<std::string> bytes;
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && static_cast<uintmax_t>(info.st_size) <= max_bytes) {
    bytes.emplace(static_cast<size_t>(info.st_size), '\0');
    size_t done = 0;
    while (done < bytes->size()) {
      const ssize_t got = read(fd, bytes->data() + done, bytes->size() - done);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      done += static_cast<size_t>(got);
    }
    // A file cut short meanwhile is read as far as it goes.
    if (done < bytes->size()) bytes->resize(done);
  }
  close(fd);
  return bytes;
}

int Finish(int code, const CodecProgress& progress) {
  progress(100, 100);
  return code;
}

}  // namespace

int RecompressJpeg(const std::filesystem::path& source, const std::filesystem::path& output, int quality,
                   const CodecProgress& progress) {
  FilePointer file(std::fopen(source.c_str(), "rbe"));
  if (!file) return Finish(kSourceUnreadable, progress);
  progress(1, 100);
  const std::optional<RawImage> image = DecodeJpegFile(file.get(), progress);
  file.reset();
  if (!image) return Finish(kDecodingFailed, progress);
  return Finish(WriteJpeg(*image, output, quality, progress), progress);
}

int BmpToJpeg(const std::filesystem::path& source, const std::filesystem::path& output, int quality,
              const CodecProgress& progress) {
  const std::optional<std::string> bytes = ReadSmallFile(source, kMaxBitmapFileBytes);
  if (!bytes) return Finish(-1, progress);
  std::string reason;
  const std::optional<RawImage> image = ReadBmpInPlace(*bytes, &reason);
  if (!image) {
    DebugTrace("+++++Bitmap not read: %s+++++\n", reason.c_str());
    return Finish(-1, progress);
  }
  progress(2, 100);
  return Finish(WriteJpeg(*image, output, quality, progress) == 0 ? 0 : -1, progress);
}

}  // namespace pictrim
