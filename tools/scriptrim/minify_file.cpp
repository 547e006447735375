#include "tools/scriptrim/minify_file.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "platform/atomic_file.h"
#include "tools/scriptrim/jsmin.h"

namespace scriptrim {
namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePointer = std::unique_ptr<std::FILE, FileCloser>;

int64_t SizeOf(std::FILE* file) {
  if (std::fseek(file, 0, SEEK_END) != 0) return 0;
  const long position = std::ftell(file);
  return position < 0 ? 0 : position;
}

// The minified text collects in memory and reaches the disk only once the
// whole input went through, so a literal left open or a full disk cannot
// leave half a file behind.
class MemoryOutput {
 public:
  MemoryOutput() : file_(open_memstream(&buffer_, &size_)) {}
  ~MemoryOutput() {
    file_.reset();
    std::free(buffer_);
  }
  std::FILE* file() const { return file_.get(); }
  std::string_view Finish() {
    std::fflush(file_.get());
    return {buffer_, size_};
  }

 private:
  char* buffer_ = nullptr;
  size_t size_ = 0;
  FilePointer file_;
};

}  // namespace

std::filesystem::path MinifiedOutputPath(const std::filesystem::path& source) {
  std::string name = source.filename().string();
  const size_t dot = name.find('.');
  name.insert(dot == std::string::npos ? name.size() : dot, "_minify");
  return source.parent_path() / name;
}

MinifyResult MinifyFile(const std::filesystem::path& source, const std::filesystem::path& output) {
  MinifyResult result;
  FilePointer input(std::fopen(source.c_str(), "re"));
  MemoryOutput minified;
  if (!input || !minified.file()) {
    result.code = -1;
    return result;
  }
  JsMinState state;
  state.input = input.get();
  state.output = minified.file();
  result.code = JsMin(state);
  // A folder opens for reading but yields a read error, not text.
  if (std::ferror(input.get())) result.code = -1;
  if (result.code != 0) return result;
  const std::string_view bytes = minified.Finish();
  if (!platform::ReplaceFileAtomically(output, bytes)) {
    result.code = -1;
    return result;
  }
  result.source_size = SizeOf(input.get());
  result.output_size = std::min<int64_t>(static_cast<int64_t>(bytes.size()), result.source_size);
  return result;
}

}  // namespace scriptrim
