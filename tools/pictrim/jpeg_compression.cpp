// Both conversions hand the encoder one row at a time, from the decoder
// (working a few rows ahead on a thread of its own) or from the bitmap
// file, and the encoder writes into the output's temporary file as it goes:
// no picture is ever whole in memory, which a picture of a few megabytes
// would otherwise cost in fresh pages.
//
// libjpeg's errors are caught by the image library's trap: each setjmp sits
// in a small function whose frame holds only plain C data.
#include "tools/pictrim/jpeg_compression.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/debug_trace.h"
#include "platform/image/jpeg_error_trap.h"
#include "platform/regular_file.h"
#include "tools/pictrim/bmp_reader.h"
#include "tools/pictrim/raw_image.h"
#include "tools/pictrim/row_ring.h"

namespace pictrim {
namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePointer = std::unique_ptr<std::FILE, FileCloser>;

// A source picture, opened only when it is a plain file: a named pipe or a
// device chosen as a picture fails at once instead of holding the worker.
FilePointer OpenSource(const std::filesystem::path& source) {
  const int fd = platform::OpenRegularFile(source);
  if (fd < 0) return nullptr;
  FilePointer file(fdopen(fd, "rb"));
  if (!file) close(fd);
  return file;
}

// Where the encoder takes its rows from, the top row first.
class RowSource {
 public:
  virtual ~RowSource() = default;
  // The next row; null when the source cannot give it (damaged or cut short).
  virtual const uint8_t* NextRow() = 0;
};

struct PictureShape {
  int width;
  int height;
  int components;
  J_COLOR_SPACE colour_space;
};

// Progress between scanlines, from a function libjpeg never calls back
// into: a jump out of libjpeg lands in a frame without destructors.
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

bool StartDecompress(Decoder* decoder) {
  if (setjmp(decoder->trap.jump)) return false;
  jpeg_start_decompress(&decoder->info);
  return true;
}

bool ReadScanline(Decoder* decoder, JSAMPROW row) {
  if (setjmp(decoder->trap.jump)) return false;
  jpeg_read_scanlines(&decoder->info, &row, 1);
  return true;
}

// Reads what rows are left (into `row`) and ends the decoding, which checks
// the rest of the file.
bool FinishDecompress(Decoder* decoder, JSAMPROW row) {
  if (setjmp(decoder->trap.jump)) return false;
  while (decoder->info.output_scanline < decoder->info.output_height)
    jpeg_read_scanlines(&decoder->info, &row, 1);
  jpeg_finish_decompress(&decoder->info);
  return true;
}

// Rows decoded on a thread of their own while the calling thread encodes
// them, so that the two halves of a re-compression overlap as djpeg and
// cjpeg do in a pipe. Without a thread to be had, each row is decoded when
// it is asked for.
class DecodedRows : public RowSource {
 public:
  explicit DecodedRows(Decoder* decoder)
      : decoder_(decoder),
        row_(size_t{decoder->info.output_width} * decoder->info.output_components),
        ring_(row_.size(), kRingRows) {
    try {
      thread_ = std::thread([this] { Decode(); });
    } catch (const std::system_error&) {
    }
  }
  ~DecodedRows() override {
    ring_.Stop();
    if (thread_.joinable()) thread_.join();
  }
  const uint8_t* NextRow() override {
    if (!thread_.joinable()) return ReadScanline(decoder_, row_.data()) ? row_.data() : nullptr;
    return ring_.NextRow();
  }
  // Reads the rows the encoder left, if any, and ends the decoding, which
  // checks the rest of the file; whether all of it decoded.
  bool Finish() {
    if (!thread_.joinable()) return FinishDecompress(decoder_, row_.data());
    while (ring_.NextRow() != nullptr) {
    }
    thread_.join();
    return ring_.ok();
  }

 private:
  static constexpr size_t kRingRows = 16;

  // The decoding thread: the decoder is its own until it ends.
  void Decode() {
    for (JDIMENSION line = 0; line < decoder_->info.output_height; ++line) {
      uint8_t* slot = ring_.SlotToFill();
      if (slot == nullptr) return;  // the encoder wants no more
      if (!ReadScanline(decoder_, slot)) {
        ring_.Close(false);
        return;
      }
      ring_.Filled();
    }
    ring_.Close(FinishDecompress(decoder_, row_.data()));
  }

  Decoder* decoder_;
  std::vector<uint8_t> row_;
  RowRing ring_;
  std::thread thread_;
};

class BitmapRows : public RowSource {
 public:
  explicit BitmapRows(BmpRowReader& reader) : reader_(reader) {}
  const uint8_t* NextRow() override { return reader_.NextRow(); }

 private:
  BmpRowReader& reader_;
};

enum class Encoded { kDone, kSourceFailed, kEncoderFailed };

struct Encoder {
  jpeg_compress_struct info;
  image::JpegErrorTrap trap;
};

// Encoding moves the progress from `first_percent` to 100.
Encoded WritePixels(Encoder* encoder, std::FILE* output, const PictureShape* shape, RowSource* rows,
                    int quality, const CodecProgress* progress, int first_percent) {
  if (setjmp(encoder->trap.jump)) return Encoded::kEncoderFailed;
  jpeg_stdio_dest(&encoder->info, output);
  encoder->info.image_width = static_cast<JDIMENSION>(shape->width);
  encoder->info.image_height = static_cast<JDIMENSION>(shape->height);
  encoder->info.input_components = shape->components;
  encoder->info.in_color_space = shape->colour_space;
  jpeg_set_defaults(&encoder->info);
  jpeg_set_quality(&encoder->info, quality, TRUE);
  jpeg_start_compress(&encoder->info, TRUE);
  while (encoder->info.next_scanline < encoder->info.image_height) {
    JSAMPROW row = const_cast<uint8_t*>(rows->NextRow());
    if (row == nullptr) return Encoded::kSourceFailed;
    jpeg_write_scanlines(&encoder->info, &row, 1);
    ReportLine(progress, encoder->info.next_scanline, encoder->info.image_height, first_percent, 100);
  }
  jpeg_finish_compress(&encoder->info);
  return Encoded::kDone;
}

Encoded Encode(const PictureShape& shape, RowSource& rows, std::FILE* output, int quality,
               const CodecProgress& progress, int first_percent) {
  Encoder encoder;
  image::InstallJpegErrorTrap(encoder.trap);
  encoder.info.err = &encoder.trap.manager;
  jpeg_create_compress(&encoder.info);
  const Encoded result =
      WritePixels(&encoder, output, &shape, &rows, std::clamp(quality, 1, 100), &progress, first_percent);
  if (result == Encoded::kEncoderFailed)
    DebugTrace("+++++JPEG encoding failed: %s+++++\n", encoder.trap.message);
  jpeg_destroy_compress(&encoder.info);
  return result;
}

int DecodingFailed(const Decoder& decoder) {
  DebugTrace("+++++JPEG decoding failed: %s+++++\n", decoder.trap.message);
  return kDecodingFailed;
}

// Decodes the source and encodes its rows as they come. The failures keep
// their order of precedence as if the picture were decoded whole before
// it is encoded and written: decoding, then encoding, then the output.
int Recompress(Decoder* decoder, std::FILE* source, const std::filesystem::path& output, int quality,
               const CodecProgress& progress) {
  if (!ReadHeader(decoder, source)) return DecodingFailed(*decoder);
  if (int64_t{decoder->info.output_width} * decoder->info.output_height > kMaxImagePixels) {
    std::snprintf(decoder->trap.message, sizeof decoder->trap.message, "image too large");
    return DecodingFailed(*decoder);
  }
  if (!StartDecompress(decoder)) return DecodingFailed(*decoder);
  progress(2, 100);
  const int components = decoder->info.output_components;
  const PictureShape shape{static_cast<int>(decoder->info.output_width),
                           static_cast<int>(decoder->info.output_height), components,
                           components == 1 ? JCS_GRAYSCALE : JCS_RGB};
  platform::AtomicFileWriter writer(output);
  // Where the output cannot be made, the picture is converted all the same,
  // to tell a damaged source or a failing encoder first.
  const FilePointer nowhere(writer.file() ? nullptr : std::fopen("/dev/null", "we"));
  std::FILE* sink = writer.file() ? writer.file() : nowhere.get();
  if (sink == nullptr) return kOutputNotCreated;
  DecodedRows rows(decoder);
  const Encoded encoded = Encode(shape, rows, sink, quality, progress, 3);
  if (encoded == Encoded::kSourceFailed || !rows.Finish()) return DecodingFailed(*decoder);
  if (encoded == Encoded::kEncoderFailed) return kEncodingFailed;
  // A derived picture: written whole or not at all, without waiting for the disk.
  return writer.file() && writer.Commit(/*flush_to_disk=*/false) ? 0 : kOutputNotCreated;
}

// The largest 24-bit bitmap within kMaxImagePixels, with room for padding.
constexpr uintmax_t kMaxBitmapFileBytes = uintmax_t{kMaxImagePixels} * 4;

// Reads `length` bytes at `offset` of an open file; false when it ends
// before them.
bool ReadAt(int fd, uint64_t offset, size_t length, uint8_t* into) {
  while (length > 0) {
    const ssize_t got = pread(fd, into, length, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    into += got, offset += static_cast<uint64_t>(got), length -= static_cast<size_t>(got);
  }
  return true;
}

int Finish(int code, const CodecProgress& progress) {
  progress(100, 100);
  return code;
}

}  // namespace

int RecompressJpeg(const std::filesystem::path& source, const std::filesystem::path& output, int quality,
                   const CodecProgress& progress) {
  const FilePointer file = OpenSource(source);
  if (!file) return Finish(kSourceUnreadable, progress);
  progress(1, 100);
  Decoder decoder;
  image::InstallJpegErrorTrap(decoder.trap, /*cut_short_is_error=*/true);
  decoder.info.err = &decoder.trap.manager;
  jpeg_create_decompress(&decoder.info);
  const int code = Recompress(&decoder, file.get(), output, quality, progress);
  jpeg_destroy_decompress(&decoder.info);
  return Finish(code, progress);
}

int BmpToJpeg(const std::filesystem::path& source, const std::filesystem::path& output, int quality,
              const CodecProgress& progress) {
  const FilePointer file = OpenSource(source);
  struct stat info {};
  if (!file || fstat(fileno(file.get()), &info) != 0 ||
      static_cast<uintmax_t>(info.st_size) > kMaxBitmapFileBytes)
    return Finish(-1, progress);
  const int fd = fileno(file.get());
  std::string reason;
  std::optional<BmpRowReader> reader = BmpRowReader::Open(
      [fd](uint64_t offset, size_t length, uint8_t* into) { return ReadAt(fd, offset, length, into); },
      static_cast<uint64_t>(info.st_size), &reason);
  if (!reader) {
    DebugTrace("+++++Bitmap not read: %s+++++\n", reason.c_str());
    return Finish(-1, progress);
  }
  progress(2, 100);
  platform::AtomicFileWriter writer(output);
  if (!writer.file()) return Finish(-1, progress);
  const J_COLOR_SPACE colour_space = reader->components() == 1 ? JCS_GRAYSCALE
                                     : reader->bgr()           ? JCS_EXT_BGR
                                                               : JCS_RGB;
  const PictureShape shape{reader->width(), reader->height(), reader->components(), colour_space};
  BitmapRows rows(*reader);
  const Encoded encoded = Encode(shape, rows, writer.file(), quality, progress, 50);
  if (encoded == Encoded::kSourceFailed)
    DebugTrace("+++++Bitmap not read: cut short while converting+++++\n");
  return Finish(encoded == Encoded::kDone && writer.Commit(/*flush_to_disk=*/false) ? 0 : -1, progress);
}

}  // namespace pictrim
