#pragma once
// One JavaScript file minified into another, and where the result goes.
// Plain functions of their arguments; any thread.

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace scriptrim {

// The source's path with "_minify" before the first "." of its file name
// ("a.min.js" gives "a_minify.min.js", ".eslintrc.js" gives
// "_minify.eslintrc.js"); a name without "." gets "_minify" at its end. The
// folder is never changed, so the result always lies beside the source.
std::filesystem::path MinifiedOutputPath(const std::filesystem::path& source);

// The largest script read: a larger one fails before any byte is read.
inline constexpr size_t kMaxScriptBytes = size_t{64} << 20;

struct MinifyResult {
  // 0 done; -1 source unreadable, not a plain file or larger than
  // kMaxScriptBytes, output not writable, or a literal left open
  int code = 0;
  int64_t source_size = 0;
  int64_t output_size = 0;  // the bytes written, but never more than source_size
};

// Minifies source into output, both taken as text: a CR LF pair in the
// source is one line break and every line break of the output is CR LF.
// The output appears whole or not at all: a failed run leaves an existing
// output file as it was.
MinifyResult MinifyFile(const std::filesystem::path& source, const std::filesystem::path& output);

}  // namespace scriptrim
