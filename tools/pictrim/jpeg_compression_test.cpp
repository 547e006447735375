/*
 * Runs both conversions on small pictures written to a temporary home and checks the returned
 * code, the decoded pixels or bytes, and the reported progress. The fixture's recorder appends
 * each report to steps_, which the progress check then reads as one rising run, so a test that
 * converts more than once clears steps_ before each run it checks. Sources come from the image
 * library, from libjpeg directly or from the bitmap builder, so expected results do not depend on
 * the code under test.
 */
#include "tools/pictrim/jpeg_compression.h"

#include <gtest/gtest.h>
#include <jpeglib.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

#include "platform/image/image.h"
#include "testing/test_home.h"
#include "tools/pictrim/bmp_test_files.h"
#include "tools/pictrim/jpeg_test_files.h"

namespace pictrim {
namespace {

using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;
using test_files::EncodeWithLibjpeg;

// Reads the header only, and returns the count stored in the file rather than what a decoder would
// put out. The standard error manager ends the process on a fatal error, so the bytes must hold a
// valid JPEG header.
int ComponentsOf(const std::string& jpeg) {
  jpeg_decompress_struct info;
  jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&info);
  // libjpeg reads straight from the string's memory, so the string has to outlive info.
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(jpeg.data()), jpeg.size());
  jpeg_read_header(&info, TRUE);
  const int components = info.num_components;
  jpeg_destroy_decompress(&info);
  return components;
}

// Top half red, bottom half blue: a flipped or channel-swapped result shows.
image::Bitmap RedOverBlue(int width, int height) {
  image::Bitmap bitmap(width, height, image::PixelFormat::kRgb);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint8_t* p = bitmap.row(y) + x * 3;
      // With a height of 48, rows 0 to 23 are red and rows 24 to 47 are blue.
      p[0] = y < height / 2 ? 255 : 0;
      p[2] = y < height / 2 ? 0 : 255;
      p[1] = static_cast<uint8_t>((x * 37 + y * 11) % 64);  // some detail worth compressing
    }
  return bitmap;
}

// Samples the second pixel of the third row from the top and of the third row from the bottom. The
// limits of 200 and 60 leave room for the losses of JPEG at low quality, yet a flip or a swap of
// red and blue still fails.
void ExpectRedOverBlue(const std::filesystem::path& jpeg) {
  const std::optional<image::Bitmap> result = image::LoadImageFile(jpeg);
  // Ends this helper only, not the calling test; it guards the dereferences below.
  ASSERT_TRUE(result);
  const uint8_t* top = result->row(2) + 3;
  const uint8_t* bottom = result->row(result->height() - 3) + 3;
  EXPECT_GT(top[0], 200);
  EXPECT_LT(top[2], 60);
  EXPECT_LT(bottom[0], 60);
  EXPECT_GT(bottom[2], 200);
}

class JpegCompressionTest : public testing::Test {
 protected:
  CodecProgress Recorder() {
    // Every report is out of 100, so the stored step equals done. The conversions report on the
    // calling thread, so steps_ needs no lock.
    return [this](int done, int out_of) { steps_.push_back(done * 100 / out_of); };
  }
  void ExpectProgressRisesTo100() {
    ASSERT_FALSE(steps_.empty());
    // Equal neighbours pass, and they do occur: the last scanline already reports 100 and the
    // conversion then reports 100 again. A second run recorded without clearing would fail here,
    // as its first step falls back from 100.
    EXPECT_TRUE(std::is_sorted(steps_.begin(), steps_.end()));
    EXPECT_EQ(steps_.back(), 100);
  }

  // Declared before folder_, whose initialiser calls home_.root(); members are initialised in this
  // order.
  testing_support::TestHome home_;
  std::filesystem::path folder_ = home_.root() / "pics.old";
  std::vector<int> steps_;
};

TEST_F(JpegCompressionTest, RecompressesColourKeepingOrientationAndProgressing) {
  WriteFileBytes(folder_ / "a.jpg", *image::EncodeJpeg(RedOverBlue(64, 48), 100));
  EXPECT_EQ(RecompressJpeg(folder_ / "a.jpg", folder_ / "a_imagecp.jpg", 30, Recorder()), 0);
  const std::string output = ReadFileBytes(folder_ / "a_imagecp.jpg");
  EXPECT_LT(output.size(), ReadFileBytes(folder_ / "a.jpg").size());
  EXPECT_EQ(ComponentsOf(output), 3);
  ExpectRedOverBlue(folder_ / "a_imagecp.jpg");
  ExpectProgressRisesTo100();
  EXPECT_EQ(steps_.front(), 1);
  // The 48 rows give one step each, with 1 and 2 before them and the closing 100 after, 51 in all.
  EXPECT_GT(steps_.size(), 48u) << "a step per scanline";
}

TEST_F(JpegCompressionTest, GreyStaysGreyAndALargerResultIsKept) {
  // Quality 10 in and quality 100 out make the result larger than its source, which the conversion
  // must not treat as a failure.
  WriteFileBytes(folder_ / "g.jpg", EncodeWithLibjpeg(40, 30, 1, JCS_GRAYSCALE, 10));
  EXPECT_EQ(RecompressJpeg(folder_ / "g.jpg", folder_ / "g_imagecp.jpg", 100, Recorder()), 0);
  const std::string output = ReadFileBytes(folder_ / "g_imagecp.jpg");
  EXPECT_EQ(ComponentsOf(output), 1);
  EXPECT_GT(output.size(), ReadFileBytes(folder_ / "g.jpg").size());
}

TEST_F(JpegCompressionTest, FailuresHaveTheirCodeAndLeaveAnEarlierOutputAlone) {
  const std::string good = *image::EncodeJpeg(RedOverBlue(64, 48), 90);
  WriteFileBytes(folder_ / "good.jpg", good);
  WriteFileBytes(folder_ / "text.jpg", "not a picture");
  WriteFileBytes(folder_ / "cut.jpg", good.substr(0, good.size() / 2));
  // Four components decode well, but the encoder is then told they are JCS_RGB, which libjpeg
  // refuses for any count but three. This reaches the encoder's failure with an intact source.
  WriteFileBytes(folder_ / "cmyk.jpg", EncodeWithLibjpeg(16, 16, 4, JCS_CMYK, 80));
  WriteFileBytes(folder_ / "out.jpg", "earlier");
  const struct {
    const char* source;
    std::filesystem::path output;
    int code;
  } cases[] = {
      {"missing.jpg", folder_ / "out.jpg", kSourceUnreadable},
      {"text.jpg", folder_ / "out.jpg", kDecodingFailed},
      {"cut.jpg", folder_ / "out.jpg", kDecodingFailed},
      {"cmyk.jpg", folder_ / "out.jpg", kEncodingFailed},
      {"good.jpg", home_.root() / "pics_imagecp.old" / "good.jpg", kOutputNotCreated},
      // A damaged source or a failing encoder is told before a missing folder.
      {"cut.jpg", home_.root() / "pics_imagecp.old" / "cut.jpg", kDecodingFailed},
      {"cmyk.jpg", home_.root() / "pics_imagecp.old" / "cmyk.jpg", kEncodingFailed},
  };
  for (const auto& c : cases) {
    steps_.clear();
    EXPECT_EQ(RecompressJpeg(folder_ / c.source, c.output, 50, Recorder()), c.code) << c.source;
    // Checked after every case, including those aimed at the missing folder.
    EXPECT_EQ(ReadFileBytes(folder_ / "out.jpg"), "earlier") << c.source;
    ExpectProgressRisesTo100();
  }
  // The five are good.jpg, text.jpg, cut.jpg, cmyk.jpg and out.jpg; a temporary file left by a
  // failed conversion would make six.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_), {}), 5) << "no stray files";
}

TEST_F(JpegCompressionTest, BitmapsBecomeJpegsInTheirOwnColours) {
  using test_files::Rgb;
  // The row y counts from the top of the picture for either storage order, so one expectation
  // serves both heights.
  const auto red_over_blue = [](int, int y) { return y < 12 ? Rgb{255, 0, 0} : Rgb{0, 0, 255}; };
  // Stored bottom-up and top-down: the picture keeps its orientation either way.
  for (const int height : {24, -24}) {
    steps_.clear();
    // A row of 30 pixels takes 90 bytes and is padded to 92 in the file, so a reader that ignored
    // the padding would skew the picture.
    WriteFileBytes(folder_ / "a.bmp", test_files::MakeBmp(test_files::Layout(30, height), red_over_blue));
    EXPECT_EQ(BmpToJpeg(folder_ / "a.bmp", folder_ / "a_imgcp.jpg", 80, Recorder()), 0);
    ExpectRedOverBlue(folder_ / "a_imgcp.jpg");
    EXPECT_EQ(ComponentsOf(ReadFileBytes(folder_ / "a_imgcp.jpg")), 3);
    ExpectProgressRisesTo100();
  }
  // The bitmap's 2835 pixels per metre are not carried over: the header
  // keeps the encoder's own "no unit, 1:1".
  const std::string header = ReadFileBytes(folder_ / "a_imgcp.jpg").substr(0, 18);
  // The start marker, the APP0 marker and its length take two bytes each, which puts the
  // identifier at byte 6. The explicit length keeps the zero byte, where a plain literal would
  // end.
  EXPECT_EQ(header.substr(6, 5), std::string("JFIF\0", 5));
  // Two version bytes follow the identifier, so the unit is at byte 13, with the two densities
  // after it as big-endian pairs: 0, then 0 1 and 0 1.
  EXPECT_EQ(header.substr(13, 5), std::string("\0\0\1\0\1", 5)) << "unit and densities";
}

TEST_F(JpegCompressionTest, EightBitBitmapsShowTheirPalettesColours) {
  using test_files::Rgb;
  // Bands of palette entries 10, 200 and 60, which hold red, green and blue.
  std::vector<Rgb> palette(256);
  palette[10] = {255, 0, 0};
  palette[200] = {0, 255, 0};
  palette[60] = {0, 0, 255};
  WriteFileBytes(folder_ / "bands.bmp",
                 test_files::MakeBmp(test_files::Layout(30, 30, 8, palette), [](int, int y) {
                   // In an 8-bit layout the first value is the palette index of the pixel, not a
                   // red level.
                   return Rgb{uint8_t(y < 10 ? 10 : y < 20 ? 200 : 60), 0, 0};
                 }));
  EXPECT_EQ(BmpToJpeg(folder_ / "bands.bmp", folder_ / "bands_imgcp.jpg", 80, Recorder()), 0);
  EXPECT_EQ(ComponentsOf(ReadFileBytes(folder_ / "bands_imgcp.jpg")), 3);
  const std::optional<image::Bitmap> bands = image::LoadImageFile(folder_ / "bands_imgcp.jpg");
  ASSERT_TRUE(bands);
  const struct {
    int y;
    Rgb colour;
  } expected[] = {{5, {255, 0, 0}}, {15, {0, 255, 0}}, {25, {0, 0, 255}}};
  // Rows 5, 15 and 25 lie in the middle of the ten-row bands, and column 15 in the middle of the
  // width, away from the edges where compression mixes neighbouring colours.
  for (const auto& band : expected)
    for (int channel = 0; channel < 3; ++channel)
      EXPECT_NEAR(bands->row(band.y)[15 * 3 + channel], band.colour[channel], 8) << "row " << band.y;
}

TEST_F(JpegCompressionTest, AGreyRampBitmapIsEncodedAsOneGreyChannelOfItsIndices) {
  using test_files::Rgb;
  // The same pixels as the grey JPEG that libjpeg makes of them directly.
  std::vector<Rgb> ramp;
  // Entry i is the grey level i, so the indices can be passed on as grey samples without a lookup.
  for (int i = 0; i < 256; ++i) ramp.push_back({uint8_t(i), uint8_t(i), uint8_t(i)});
  WriteFileBytes(folder_ / "g.bmp",
                 test_files::MakeBmp(test_files::Layout(40, 30, 8, ramp), [](int x, int y) {
                   // The same gradient as EncodeWithLibjpeg, wrapping at 256 in both: x 39 and y
                   // 29 give 273 + 87 = 360, stored as 104.
                   return Rgb{uint8_t(x * 7 + y * 3), 0, 0};
                 }));
  EXPECT_EQ(BmpToJpeg(folder_ / "g.bmp", folder_ / "g_imgcp.jpg", 80, Recorder()), 0);
  // Equality to the byte also ties the encoder settings together: a change to the defaults, the
  // quality handling or the coding mode on one side only breaks it.
  EXPECT_EQ(ReadFileBytes(folder_ / "g_imgcp.jpg"), EncodeWithLibjpeg(40, 30, 1, JCS_GRAYSCALE, 80));
}

TEST_F(JpegCompressionTest, BitmapFailuresAreAllMinusOne) {
  const auto black = [](int, int) { return test_files::Rgb{}; };
  WriteFileBytes(folder_ / "deep.bmp", test_files::MakeBmp(test_files::Layout(2, 2, 32), black));
  WriteFileBytes(folder_ / "ok.bmp", test_files::MakeBmp(test_files::Layout(2, 2), black));
  // The headers take 54 bytes and 16 palette entries of 4 bytes another 64, hence the 118 below; a
  // full palette would end at 1078.
  WriteFileBytes(
      folder_ / "16.bmp",
      test_files::MakeBmp(test_files::Layout(2, 2, 8, std::vector<test_files::Rgb>(16, {1, 1, 1})), black));
  const struct {
    std::filesystem::path source;
    std::filesystem::path output;
  } cases[] = {
      {folder_ / "missing.bmp", folder_ / "out.jpg"},
      {folder_, folder_ / "out.jpg"},
      {folder_ / "deep.bmp", folder_ / "out.jpg"},
      {folder_ / "16.bmp", folder_ / "out.jpg"},  // pixels at byte 118, before where 256 colours end
      {folder_ / "ok.bmp", folder_ / "nowhere" / "out.jpg"},
  };
  for (const auto& c : cases) {
    steps_.clear();
    EXPECT_EQ(BmpToJpeg(c.source, c.output, 50, Recorder()), -1) << c.source;
    ExpectProgressRisesTo100();
  }
  EXPECT_FALSE(std::filesystem::exists(folder_ / "out.jpg"));
}

TEST_F(JpegCompressionTest, APipeOrAFolderChosenAsAPictureFailsAtOnce) {
  using Conversion = std::function<int(const std::filesystem::path&)>;
  // mkfifo creates no parent folders, and no file has been written here before it.
  std::filesystem::create_directories(folder_);
  const std::filesystem::path output = folder_ / "out.jpg";
  const struct {
    const char* name;
    Conversion convert;
  } conversions[] = {
      {"jpeg", [&](const std::filesystem::path& p) { return RecompressJpeg(p, output, 50, Recorder()); }},
      {"bitmap", [&](const std::filesystem::path& p) { return BmpToJpeg(p, output, 50, Recorder()); }},
  };
  for (const auto& c : conversions) {
    const std::filesystem::path pipe = folder_ / (std::string(c.name) + ".pipe");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // A writer lets a conversion that waits for one go on (to a decoding
    // failure of the empty picture); a conversion that never waits does not
    // need it.
    std::thread writer([&] { close(open(pipe.c_str(), O_WRONLY | O_CLOEXEC)); });
    steps_.clear();
    // kSourceUnreadable is -1, which is also the one failure code of BmpToJpeg, so both
    // conversions share this check.
    EXPECT_EQ(c.convert(pipe), kSourceUnreadable) << c.name;
    ExpectProgressRisesTo100();
    // Frees the writer thread, whose open waits for a reader. Opening the read end without
    // blocking succeeds at once even with no writer there. It stays open until the join, since a
    // writer that has not yet reached its open would otherwise wait for ever.
    const int release = open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    writer.join();
    close(release);

    EXPECT_EQ(c.convert(folder_), kSourceUnreadable) << c.name;
  }
  EXPECT_FALSE(std::filesystem::exists(output));
}

}  // namespace
}  // namespace pictrim
