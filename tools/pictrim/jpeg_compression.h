#pragma once
// The JPEG tool's two conversions: a JPEG re-encoded at another quality and
// a bitmap encoded as JPEG. Both report their progress as (done, out of)
// pairs, from 1 to (100, 100), on the calling thread; both always end with
// (100, 100).
//
// The output file appears whole or not at all: it is written beside its
// final name and renamed into place only once the encoder finished, so a
// damaged source or a failing encoder never leaves half a picture behind
// nor spoils an earlier output. Any thread; calls share nothing.

#include <filesystem>
#include <functional>

namespace pictrim {

using CodecProgress = std::function<void(int done, int out_of)>;

// Failure codes of RecompressJpeg.
inline constexpr int kSourceUnreadable = -1;
inline constexpr int kDecodingFailed = -2;  // also a file cut short
inline constexpr int kOutputNotCreated = -3;
inline constexpr int kEncodingFailed = -4;  // a colour layout the encoder does not take (CMYK)

// Re-encodes source at quality (1..100) with baseline coding, keeping one
// grey channel as grey. Returns 0 or a failure code above. A result larger
// than its source is kept; the caller decides about it.
int RecompressJpeg(const std::filesystem::path& source, const std::filesystem::path& output, int quality,
                   const CodecProgress& progress);

// Encodes an 8-bit or 24-bit bitmap as JPEG at quality. Returns 0, or -1
// for every failure (unreadable or unsupported source, output not created).
int BmpToJpeg(const std::filesystem::path& source, const std::filesystem::path& output, int quality,
              const CodecProgress& progress);

}  // namespace pictrim
