// Sumvane's digests against md5sum: one large file ("large"), and a folder
// of 20,000 small files ("small") walked by Sumvane's worker against
// `find -type f -print0 | xargs -0 md5sum`. The inputs are made once in the
// data folder (first argument) and kept for later runs.

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/side_tools/bench_support.h"
#include "tools/common/md5.h"
#include "tools/sumvane/drop_list_ctrl.h"
#include "tools/sumvane/hash_worker.h"

namespace {

namespace fs = std::filesystem;

// Bytes from a fixed xorshift sequence: the same input on every machine.
void FillPattern(std::vector<char>& bytes, uint64_t& state) {
  // Fills whole 8-byte words only; a shorter tail would keep its old bytes, so both callers pass
  // sizes that are multiples of 8. The state is the caller's and carries on from one buffer to the
  // next, so successive pieces differ.
  for (size_t i = 0; i + 8 <= bytes.size(); i += 8) {
    // The state must not start at zero, because these shifts and xors would then give zero for
    // ever.
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    std::memcpy(bytes.data() + i, &state, 8);
  }
}

fs::path LargeFile(const fs::path& data) {
  const fs::path file = data / "large.bin";
  constexpr uintmax_t kSize = uintmax_t{1} << 30;
  std::error_code error;
  // For a missing file this overload reports an error and returns the largest uintmax_t, which is
  // not kSize, so the file gets written. One cut short by an interrupted run is written again too.
  if (fs::file_size(file, error) == kSize) return file;
  fs::create_directories(data);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  std::vector<char> piece(4 << 20);
  uint64_t state = 0x9E3779B97F4A7C15ull;
  // 1 GiB is exactly 256 pieces of 4 MiB. A piece size that does not divide kSize would overshoot,
  // and the size check above would then reject the file on every run.
  for (uintmax_t written = 0; written < kSize; written += piece.size()) {
    FillPattern(piece, state);
    out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
  }
  return file;
}

// The marker beside the folder tells a finished set from a partial one: a folder without it is
// deleted and built afresh.
fs::path SmallFiles(const fs::path& data) {
  const fs::path folder = data / "small";
  const fs::path done = data / "small.complete";
  if (fs::exists(done)) return folder;
  fs::remove_all(folder);
  uint64_t state = 0x2545F4914F6CDD1Dull;
  for (int f = 0; f < 100; ++f) {
    const fs::path sub = folder / ("d" + std::to_string(f));
    fs::create_directories(sub);
    for (int i = 0; i < 200; ++i) {
      // Sizes run from 0 to 8184 bytes, rounded down to a multiple of 8 for FillPattern. File 0 is
      // empty, file 1 gets 37 and so 32 bytes, and file 222 wraps from 8214 to 22 and so gets 16.
      std::vector<char> bytes(static_cast<size_t>((f * 200 + i) * 37 % 8192) & ~size_t{7});
      FillPattern(bytes, state);
      std::ofstream(sub / ("f" + std::to_string(i) + ".bin"), std::ios::binary)
          .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
  }
  // Creates the empty marker, which must come after the last file.
  std::ofstream{done};
  return folder;
}

void Large(const fs::path& data) {
  const fs::path file = LargeFile(data);
  char digest[tools::kMd5TextSize];
  tools::Md5File(file.c_str(), digest);  // the file in the page cache for both
  const side_bench::Timings best = side_bench::BestInTurns(
      5, [&] { tools::Md5File(file.c_str(), digest); }, [&] { side_bench::Run({"md5sum", file.string()}); });
  side_bench::Report("MD5 of a 1 GiB file", "Md5File", best.ours, "md5sum", best.reference, "<= 1.05");
}

void Small(const fs::path& data) {
  const fs::path folder = SmallFiles(data);
  const auto find_md5sum = [&] {
    side_bench::RunPipeline({"find", folder.string(), "-type", "f", "-print0"}, {"xargs", "-0", "md5sum"});
  };
  find_md5sum();  // the files in the page cache for both
  // Hashing the files one after another, without the worker, shows how much of the worker's time
  // is the walk and the digests themselves.
  const double walk = side_bench::Best(3, [&] {
    char digest[tools::kMd5TextSize];
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
      if (entry.is_regular_file()) tools::Md5File(entry.path().c_str(), digest);
  });
  const side_bench::Timings best = side_bench::BestInTurns(
      5,
      [&] {
        // A fresh state for each run, so that nothing queued or hashed in an earlier run carries
        // over.
        auto list = std::make_shared<sumvane::DropListState>(sumvane::DropListState::Hooks{});
        // The paths are queued first; the worker is then called directly on this thread, so the
        // timed run lasts until it returns.
        list->QueuePathsAndClaimWorker({folder.string()});
        sumvane::HashWorker(list);
      },
      find_md5sum);
  std::printf("plain walk with Md5File: %.3f s (%.3f of the reference)\n", walk, walk / best.reference);
  side_bench::Report("MD5 of 20,000 small files", "Sumvane's worker", best.ours, "find | xargs md5sum",
                     best.reference, "<= 1.0");
}

}  // namespace

int main(int argc, char** argv) {
  // The first argument picks the benchmark and the second, if given, the data folder. Without
  // arguments the empty choice falls through to the usage message and exit code 2.
  const std::string what = argc > 1 ? argv[1] : "";
  const fs::path data = argc > 2 ? argv[2] : "/tmp/side-tools-bench";
  if (what == "large") {
    Large(data);
  } else if (what == "small") {
    Small(data);
  } else {
    std::fprintf(stderr, "usage: %s large|small [data folder]\n", argv[0]);
    return 2;
  }
  return 0;
}
