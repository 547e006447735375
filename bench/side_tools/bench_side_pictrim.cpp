// Pictrim's conversions against libjpeg's own programs on 50 pictures of
// 1920x1080: JPEGs of quality 75 re-compressed at 75 ("jpeg", against
// `djpeg | cjpeg -quality 75 -baseline`), and the same pictures as 24-bit
// bitmaps converted at 75 ("bmp", against `cjpeg -quality 75 -baseline`).
// Each picture is converted by a process of its own, ours as the
// reference's, so that both pay for starting and for their memory alike.
// The pictures are drawn from a fixed pattern and kept in the data folder.
// The bitmaps state no resolution: Pictrim's JPEG header never carries one,
// cjpeg's would, and so both write the same bytes only for such bitmaps.

#include <cstdio>
#include <cstdlib>
// jpeglib.h needs FILE and size_t declared before it.
#include <jpeglib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/side_tools/bench_support.h"
#include "tools/pictrim/jpeg_compression.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 1920, kHeight = 1080, kPictures = 50, kQuality = 75;

// Picture n: smooth gradients with some texture, shifted per picture.
std::vector<unsigned char> Pattern(int n) {
  std::vector<unsigned char> rgb(size_t{kWidth} * kHeight * 3);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      unsigned char* p = rgb.data() + (static_cast<size_t>(y) * kWidth + x) * 3;
      p[0] = static_cast<unsigned char>((x + n * 7) / 8);
      p[1] = static_cast<unsigned char>((y * 3 + x / 5) ^ (n * 13));
      p[2] = static_cast<unsigned char>(((x * y) >> 6) + ((x ^ y) & 15));
    }
  return rgb;
}

void WriteJpeg(const fs::path& path, const std::vector<unsigned char>& rgb) {
  jpeg_compress_struct info;
  jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  std::FILE* file = std::fopen(path.c_str(), "wb");
  jpeg_stdio_dest(&info, file);
  info.image_width = kWidth;
  info.image_height = kHeight;
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, kQuality, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = const_cast<unsigned char*>(rgb.data()) + size_t{info.next_scanline} * kWidth * 3;
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::fclose(file);
}

void PutLittleEndian(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(value >> (8 * i)));
}

void WriteBmp(const fs::path& path, const std::vector<unsigned char>& rgb) {
  const uint32_t stride = (kWidth * 3 + 3) & ~3u, pixels = stride * kHeight;
  std::string out = "BM";
  PutLittleEndian(out, 54 + pixels, 4);
  PutLittleEndian(out, 0, 4);
  PutLittleEndian(out, 54, 4);
  for (uint32_t value : {40u, uint32_t(kWidth), uint32_t(kHeight)}) PutLittleEndian(out, value, 4);
  PutLittleEndian(out, 1, 2);
  PutLittleEndian(out, 24, 2);
  for (uint32_t value : {0u, pixels, 0u, 0u, 0u, 0u}) PutLittleEndian(out, value, 4);
  for (int stored = 0; stored < kHeight; ++stored) {
    const unsigned char* row = rgb.data() + size_t(kHeight - 1 - stored) * kWidth * 3;
    for (int x = 0; x < kWidth; ++x) out += {char(row[x * 3 + 2]), char(row[x * 3 + 1]), char(row[x * 3])};
    out.resize(out.size() + stride - kWidth * 3, '\0');
  }
  std::ofstream(path, std::ios::binary).write(out.data(), static_cast<std::streamsize>(out.size()));
}

fs::path Pictures(const fs::path& data) {
  const fs::path folder = data / "pictures";
  // The marker names the bitmaps' kind, so that pictures drawn before with
  // a resolution are drawn again.
  const fs::path complete = data / "pictures-without-resolution.complete";
  if (fs::exists(complete)) return folder;
  fs::create_directories(folder);
  for (int n = 0; n < kPictures; ++n) {
    const std::vector<unsigned char> rgb = Pattern(n);
    WriteJpeg(folder / (std::to_string(n) + ".jpg"), rgb);
    WriteBmp(folder / (std::to_string(n) + ".bmp"), rgb);
  }
  std::ofstream{complete};
  return folder;
}

std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Whether every output of ours equals the reference's.
bool SameOutputs(const fs::path& ours, const fs::path& reference) {
  for (int n = 0; n < kPictures; ++n) {
    const std::string name = std::to_string(n) + ".jpg";
    if (Bytes(ours / name) != Bytes(reference / name)) return false;
  }
  return true;
}

// One conversion, as a process of the benchmark's own does it: 0 when it
// succeeded.
int ConvertOne(const std::string& what, const fs::path& source, const fs::path& output) {
  const pictrim::CodecProgress ignore = [](int, int) {};
  const int code = what == "convert-bmp" ? pictrim::BmpToJpeg(source, output, kQuality, ignore)
                                         : pictrim::RecompressJpeg(source, output, kQuality, ignore);
  return code == 0 ? 0 : 1;
}

void Compare(const fs::path& data, bool bitmaps) {
  const fs::path pictures = Pictures(data);
  const fs::path ours = data / "ours", reference = data / "reference";
  fs::create_directories(ours);
  fs::create_directories(reference);
  const char* extension = bitmaps ? ".bmp" : ".jpg";
  const std::string quality = std::to_string(kQuality);
  const auto ours_run = [&] {
    for (int n = 0; n < kPictures; ++n) {
      const fs::path source = pictures / (std::to_string(n) + extension), output = ours / (std::to_string(n) + ".jpg");
      if (!side_bench::Run({"/proc/self/exe", bitmaps ? "convert-bmp" : "convert-jpeg", source, output}))
        std::fprintf(stderr, "%s: failed\n", source.c_str());
    }
  };
  const auto reference_run = [&] {
    for (int n = 0; n < kPictures; ++n) {
      const std::string source = (pictures / (std::to_string(n) + extension)).string();
      const std::string output = (reference / (std::to_string(n) + ".jpg")).string();
      if (bitmaps)
        side_bench::Run({"cjpeg", "-quality", quality, "-baseline", "-outfile", output, source});
      else
        side_bench::RunPipeline({"djpeg", source}, {"cjpeg", "-quality", quality, "-baseline", "-outfile", output});
    }
  };
  ours_run();  // the sources in the page cache for both
  const side_bench::Timings best = side_bench::BestInTurns(3, ours_run, reference_run);
  const double ours_time = best.ours, reference_time = best.reference;
  std::printf("outputs byte-identical to the reference's: %s\n", SameOutputs(ours, reference) ? "yes" : "NO");
  if (bitmaps)
    side_bench::Report("50 bitmaps of 1920x1080 to JPEG at quality 75", "BmpToJpeg", ours_time, "cjpeg",
                       reference_time, "<= 1.0");
  else
    side_bench::Report("50 JPEGs of 1920x1080 re-compressed at quality 75", "RecompressJpeg", ours_time,
                       "djpeg | cjpeg -baseline", reference_time, "<= 1.0");
}

}  // namespace

int main(int argc, char** argv) {
  const std::string what = argc > 1 ? argv[1] : "";
  if (argc == 4 && (what == "convert-jpeg" || what == "convert-bmp"))
    return ConvertOne(what, argv[2], argv[3]);
  const fs::path data = argc > 2 ? argv[2] : "/tmp/side-tools-bench";
  if (what != "jpeg" && what != "bmp") {
    std::fprintf(stderr, "usage: %s jpeg|bmp [data folder]\n", argv[0]);
    return 2;
  }
  Compare(data, what == "bmp");
  return 0;
}
