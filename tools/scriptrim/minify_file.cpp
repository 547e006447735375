#include "tools/scriptrim/minify_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>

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
  const std::optional<std::string> input = ReadWholeFile(source);
  if (!input) return result;
  // The minified text reaches the disk only once the whole input went
  // through, so a literal left open or a full disk leaves no half file.
  std::string minified;
  if (JsMinText(*input, &minified) != 0) return result;
  if (!platform::ReplaceFileAtomically(output, minified)) return result;
  result.code = 0;
  result.source_size = static_cast<int64_t>(input->size());
  result.output_size = static_cast<int64_t>(minified.size());
  return result;
}

}  // namespace scriptrim
