#include "tools/scriptrim/minify_file.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "platform/atomic_file.h"
#include "platform/regular_file.h"
#include "tools/scriptrim/jsmin.h"

namespace scriptrim {
namespace {

// Scripts are read and written as text: a CR LF pair is read as one line
// break (a lone CR stays, and the minifier takes it for a line break), and
// every line break is written as CR LF.
void ReadAsText(std::string& bytes) {
  size_t kept = bytes.find("\r\n");
  if (kept == std::string::npos) return;
  for (size_t i = kept; i < bytes.size(); ++i)
    if (bytes[i] != '\r' || i + 1 == bytes.size() || bytes[i + 1] != '\n') bytes[kept++] = bytes[i];
  bytes.resize(kept);
}

std::string WrittenAsText(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size() + static_cast<size_t>(std::count(text.begin(), text.end(), '\n')));
  for (const char c : text) {
    if (c == '\n') bytes += '\r';
    bytes += c;
  }
  return bytes;
}

}  // namespace

std::filesystem::path MinifiedOutputPath(const std::filesystem::path& source) {
  std::string name = source.filename().string();
  const size_t dot = name.find('.');
  name.insert(dot == std::string::npos ? name.size() : dot, "_minify");
  return source.parent_path() / name;
}

MinifyResult MinifyFile(const std::filesystem::path& source, const std::filesystem::path& output) {
  MinifyResult result;
  result.code = -1;
  // Only a plain file, and never a wait for a pipe's writer: anything else
  // fails at once, and the scripts chosen after it still get their turn.
  std::string input;
  if (platform::ReadRegularFile(source, kMaxScriptBytes, &input) != platform::RegularFileStatus::kRead)
    return result;
  const int64_t source_size = static_cast<int64_t>(input.size());
  ReadAsText(input);
  // The minified text reaches the disk only once the whole input went
  // through, so a literal left open or a full disk leaves no half file.
  std::string minified;
  if (JsMinText(input, &minified) != 0) return result;
  const std::string bytes = WrittenAsText(minified);
  if (!platform::ReplaceFileAtomically(output, bytes)) return result;
  result.code = 0;
  result.source_size = source_size;
  result.output_size = std::min(static_cast<int64_t>(bytes.size()), source_size);
  return result;
}

}  // namespace scriptrim
