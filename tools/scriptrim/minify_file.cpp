#include "tools/scriptrim/minify_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <string_view>

#include "platform/atomic_file.h"
#include "tools/scriptrim/jsmin.h"

namespace scriptrim {
namespace {

// The whole file in one read where it can; nullopt when it cannot be opened
// or read (a folder opens, but does not read).
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat info;
  std::string bytes;
  if (fstat(fd, &info) == 0 && info.st_size > 0) bytes.reserve(static_cast<size_t>(info.st_size) + 1);
  std::optional<std::string> result;
  for (;;) {
    if (bytes.size() == bytes.capacity()) bytes.reserve(2 * bytes.capacity() + 4096);
    const size_t room = bytes.capacity() - bytes.size();
    const size_t used = bytes.size();
    bytes.resize(used + room);
    const ssize_t got = read(fd, bytes.data() + used, room);
    bytes.resize(used + (got > 0 ? static_cast<size_t>(got) : 0));
    if (got == 0) {
      result = std::move(bytes);
      break;
    }
    if (got < 0 && errno != EINTR) break;
  }
  close(fd);
  return result;
}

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
  std::optional<std::string> input = ReadWholeFile(source);
  if (!input) return result;
  const int64_t source_size = static_cast<int64_t>(input->size());
  ReadAsText(*input);
  // The minified text reaches the disk only once the whole input went
  // through, so a literal left open or a full disk leaves no half file.
  std::string minified;
  if (JsMinText(*input, &minified) != 0) return result;
  const std::string bytes = WrittenAsText(minified);
  if (!platform::ReplaceFileAtomically(output, bytes)) return result;
  result.code = 0;
  result.source_size = source_size;
  result.output_size = std::min(static_cast<int64_t>(bytes.size()), source_size);
  return result;
}

}  // namespace scriptrim
