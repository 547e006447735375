/*
 * Takes paths off the shared queue until none is left, picks a codec by each file's name, and
 * turns the outcome into log lines and a percent. CompressWorker builds one BatchRun per call, so
 * the last percent sent is forgotten between batches. Both codecs are run through Convert, which
 * logs the start and a failure; the JPEG and bitmap branches add sizes and the result's path on
 * success. Progress comes back through the codec's callback and BatchPercent to the report.
 */
#include "tools/pictrim/compress_worker.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "tools/common/tool_language.h"
#include "tools/pictrim/image_names.h"
#include "tools/pictrim/jpeg_compression.h"
#include "tools/pictrim/pictrim_strings.h"

namespace pictrim {
namespace {

namespace fs = std::filesystem;

// A file that cannot be measured counts 0 bytes.
int64_t SizeOf(const fs::path& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 ? static_cast<int64_t>(info.st_size) : 0;
}

class BatchRun {
 public:
  BatchRun(CompressBatch& batch, int quality, CompressReport& report)
      : batch_(batch), quality_(quality), report_(report) {}

  void Run() {
    while (std::optional<std::string> path = batch_.queue.Pop()) {
      const ImageType type = ClassifyImage(*path);
      // The skip also bypasses the blank line and the percent, but the file has left the queue and
      // so counts as taken in the next report.
      if (type.kind == ImageKind::kNoExtension) continue;
      if (type.kind == ImageKind::kJpeg) {
        Jpeg(*path);
      } else if (type.kind == ImageKind::kBmp) {
        Bitmap(*path);
      } else {
        Log(tools::FormatToolText(LoadPictrimString(kStringUnsupported).c_str(), type.extension.c_str()));
        // No codec runs here, so the file is reported as done: alone it gives 100, as the first of
        // three it gives 33.
        OnCodecProgress(100, 100);
      }
      Log("");
    }
    batch_.total = 0;
  }

 private:
  void Log(std::string line) { report_.Log(std::move(line)); }

  void OnCodecProgress(int done, int out_of) {
    const int percent = BatchPercent(batch_.total, batch_.queue.Size(), done, out_of);
    // Many codec reports can fall on one percent; the start value of -1 lets even a first 0
    // through.
    if (percent == last_percent_) return;
    last_percent_ = percent;
    report_.Progress(percent);
  }

  CodecProgress Progress() {
    return [this](int done, int out_of) { OnCodecProgress(done, out_of); };
  }

  void LogSucceeded(int64_t source, int64_t output, int64_t saving) {
    const KbFigure a = ToKb(source), b = ToKb(output), c = ToKb(saving);
    Log(tools::FormatToolText(LoadPictrimString(kStringSucceeded).c_str(), quality_, a.whole, a.thousandths,
                              b.whole, b.thousandths, c.whole, c.thousandths));
  }
  void LogPath(int id, const fs::path& path) {
    Log(tools::FormatToolText(LoadPictrimString(id).c_str(), path.c_str()));
  }

  using Conversion = int (*)(const fs::path& source, const fs::path& output, int quality,
                             const CodecProgress& progress);

  // Logs the start, converts, logs a failure; true when it succeeded.
  bool Convert(Conversion convert, const fs::path& source, const fs::path& output) {
    LogPath(kStringStart, source);
    const int code = convert(source, output, quality_, Progress());
    if (code != 0) Log(tools::FormatToolText(LoadPictrimString(kStringFailed).c_str(), code));
    return code == 0;
  }

  void Jpeg(const fs::path& source) {
    const fs::path output = JpegOutputPath(source);
    if (!Convert(RecompressJpeg, source, output)) return;
    const int64_t source_size = SizeOf(source), output_size = SizeOf(output);
    // On a tie the new file is kept, with a saving of 0.
    if (source_size < output_size) {
      // Re-compressing made it larger: the source stays the better file.
      LogSucceeded(source_size, source_size, 0);
      LogPath(kStringResultPath, source);
      // With an error code passed in, a failed delete does not throw and the batch goes on.
      std::error_code ignored;
      fs::remove(output, ignored);
      return;
    }
    LogSucceeded(source_size, output_size, source_size - output_size);
    LogPath(kStringResultPath, output);
  }

  void Bitmap(const fs::path& source) {
    const fs::path output = BmpOutputPath(source);
    if (!Convert(BmpToJpeg, source, output)) return;
    const int64_t source_size = SizeOf(source), output_size = SizeOf(output);
    // ToKb needs 0 or more: it would split -10 bytes into -1 and 990.
    LogSucceeded(source_size, output_size, std::llabs(source_size - output_size));
    LogPath(kStringResultPath, output);
  }

  CompressBatch& batch_;
  const int quality_;
  CompressReport& report_;
  int last_percent_ = -1;
};

}  // namespace

// The file in hand is no longer queued, so the first of three gives (3 - 2) * 100 / 3 = 33.
int BatchPercent(int total, size_t still_queued, int done, int out_of) {
  if (total >= 2) {
    // Files chosen during the run may outnumber the total it started with.
    const int64_t taken = std::max<int64_t>(0, total - static_cast<int64_t>(still_queued));
    return static_cast<int>(taken * 100 / total);
  }
  if (total == 1 && out_of > 0) return done * 100 / out_of;
  return 100;
}

// The low ten bits are scaled from 1024ths to thousandths, rounding down: 1034 bytes leave 10, and
// 10 * 1000 >> 10 is 9. The largest remainder, 1023, gives 999, so nothing carries into the whole
// part.
KbFigure ToKb(int64_t bytes) {
  return {static_cast<int>(bytes >> 10), static_cast<int>(((bytes & 1023) * 1000) >> 10)};
}

void CompressWorker(CompressBatch& batch, int quality, CompressReport& report) {
  BatchRun(batch, quality, report).Run();
}

}  // namespace pictrim
