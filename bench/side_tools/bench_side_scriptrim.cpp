// Scriptrim's minifier against the C minifier of rjsmin (Debian's
// python3-rjsmin) on the real-world scripts that setup.sh puts into
// <data folder>/scripts. Only the minifying calls are timed, on both sides:
// every script minified 20 times, the best of fifteen rounds, taken in
// turns with the reference's.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/side_tools/bench_support.h"
#include "tools/scriptrim/jsmin.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRepeats = 20, kRounds = 5;

// The reference's side, run by Debian's own Python with the C extension.
constexpr const char* kReferenceScript = R"(
import sys, time, _rjsmin
scripts = [open(p, 'rb').read() for p in sys.argv[1:]]
best = 1e30
for _ in range(5):
    start = time.perf_counter()
    for _ in range(20):
        for s in scripts:
            _rjsmin.jsmin(s)
    best = min(best, time.perf_counter() - start)
print(best)
)";

double ReferenceSeconds(const std::vector<fs::path>& files) {
  std::vector<std::string> argv = {"/usr/bin/python3", "-c", kReferenceScript};
  for (const fs::path& file : files) argv.push_back(file.string());
  const fs::path output = fs::temp_directory_path() / "scriptrim-bench-reference.txt";
  const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const bool ran = side_bench::Succeeded(side_bench::Spawn(argv, -1, out));
  close(out);
  std::ifstream in(output);
  double seconds = 0;
  if (!ran || !(in >> seconds)) std::fprintf(stderr, "the reference did not run (is python3-rjsmin installed?)\n");
  fs::remove(output);
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path data = argc > 1 ? argv[1] : "/tmp/side-tools-bench";
  std::vector<fs::path> files;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(data / "scripts", error))
    if (entry.path().extension() == ".js") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  if (files.empty()) {
    std::fprintf(stderr, "no scripts in %s/scripts: run bench/side_tools/setup.sh first\n", data.c_str());
    return 2;
  }
  std::vector<std::string> scripts;
  size_t total = 0;
  for (const fs::path& file : files) {
    std::ifstream in(file, std::ios::binary);
    scripts.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    total += scripts.back().size();
    std::printf("%s: %zu bytes\n", file.filename().c_str(), scripts.back().size());
  }
  // Rounds of both sides in turn, so that a change of the machine's load
  // meets both alike.
  std::string minified;
  double ours = 1e30, reference = 1e30;
  for (int turn = 0; turn < 3; ++turn) {
    ours = std::min(ours, side_bench::Best(kRounds, [&] {
      for (int i = 0; i < kRepeats; ++i)
        for (const std::string& script : scripts) JsMinText(script, &minified);
    }));
    reference = std::min(reference, ReferenceSeconds(files));
  }
  const double megabytes = static_cast<double>(total) * kRepeats / 1e6;
  std::printf("ours %.0f MB/s, reference %.0f MB/s\n", megabytes / ours, megabytes / reference);
  side_bench::Report("Minifying four real-world scripts, 20 times each", "JsMinText", ours, "rjsmin's C minifier",
                     reference, "<= 1.0");
  return 0;
}
