#include "tools/scriptrim/minify_worker.h"

#include <algorithm>

#include "tools/common/tool_language.h"
#include "tools/scriptrim/minify_file.h"
#include "tools/scriptrim/scriptrim_strings.h"

namespace scriptrim {
namespace {

// The byte counts of the log; a script beyond 2 GiB would not be read anyway.
int Bytes(int64_t count) { return static_cast<int>(std::min<int64_t>(count, INT32_MAX)); }

}  // namespace

void MinifyWorker(tools::PathQueue& queue, MinifyReport& report) {
  report.Progress(0);
  while (std::optional<std::string> source = queue.Pop()) {
    const std::filesystem::path output = MinifiedOutputPath(*source);
    report.Progress(5);
    report.Log(tools::FormatToolText(LoadScriptrimString(kStringStart).c_str(), source->c_str()));
    const MinifyResult result = MinifyFile(*source, output);
    report.Progress(90);
    if (result.code != 0) {
      report.Log(tools::FormatToolText(LoadScriptrimString(kStringFailed).c_str(), result.code));
    } else {
      // A script can come out longer (the leading line break): no saving then.
      const int64_t saving = std::max<int64_t>(0, result.source_size - result.output_size);
      report.Log(tools::FormatToolText(LoadScriptrimString(kStringSucceeded).c_str(), Bytes(result.source_size),
                                       Bytes(result.output_size), Bytes(saving)));
      report.Log(tools::FormatToolText(LoadScriptrimString(kStringResultPath).c_str(), output.c_str()));
    }
    report.Log("");
  }
  report.Progress(100);
}

}  // namespace scriptrim
