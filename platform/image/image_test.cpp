/*
 * Tests decoding, encoding, cropping and resampling through the public image functions. Small
 * generators paint pictures whose pixel values can be worked out by hand, and round trips or
 * geometry are checked against them. Other helpers patch a PNG header or build icon files byte by
 * byte, to reach sizes and layouts that the encoders here would not write. The tests with random
 * damage use fixed seeds, so a failing round repeats.
 */
#include "platform/image/image.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <functional>
#include <random>

#include "testing/test_home.h"

namespace image {
namespace {

// A picture with structure in both directions, so that swapped axes, a lost
// row or a channel shift shows.
Bitmap Gradient(int width, int height, PixelFormat format) {
  // Red runs from 0 to 255 left to right and green top to bottom; at width 9, x = 4 gives 4 * 255
  // / 8 = 127. The max keeps a picture one pixel wide or high from dividing by zero.
  Bitmap bitmap(width, height, format);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint8_t* p = bitmap.row(y) + x * bitmap.channels();
      p[0] = static_cast<uint8_t>(x * 255 / std::max(1, width - 1));
      p[1] = static_cast<uint8_t>(y * 255 / std::max(1, height - 1));
      p[2] = static_cast<uint8_t>((x + y) % 256);
      // Alpha falls from 255 to 56 over 200 columns and then starts again, so it never reaches 0
      // and the colour of each pixel stays meaningful.
      if (format == PixelFormat::kRgba) p[3] = static_cast<uint8_t>(255 - x % 200);
    }
  return bitmap;
}

// The number of colour bytes picks the format: four make RGBA, otherwise RGB. Pass exactly three
// or four, because the copy steps by colour.size() and must agree with the channels of the bitmap.
Bitmap Solid(int width, int height, std::vector<uint8_t> colour) {
  Bitmap bitmap(width, height, colour.size() == 4 ? PixelFormat::kRgba : PixelFormat::kRgb);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) std::copy(colour.begin(), colour.end(), bitmap.row(y) + x * colour.size());
  return bitmap;
}

// The largest gap between two bytes at the same place. Bytes are widened to int before the
// subtraction, so 3 against 250 counts as 247 and does not wrap. The loop is bounded by a alone,
// so b must be at least as large; check the dimensions first.
int MaxDifference(const Bitmap& a, const Bitmap& b) {
  int worst = 0;
  for (size_t i = 0; i < a.size_bytes(); ++i) worst = std::max(worst, std::abs(a.data()[i] - b.data()[i]));
  return worst;
}

TEST(ImageCodec, PngKeepsEveryPixelAndJpegStaysClose) {
  for (auto format : {PixelFormat::kRgb, PixelFormat::kRgba}) {
    Bitmap original = Gradient(37, 23, format);
    auto png = EncodePng(original);
    ASSERT_TRUE(png);
    EXPECT_EQ(DetectFormat(*png), FileFormat::kPng);
    auto decoded = DecodeImage(*png);
    ASSERT_TRUE(decoded);
    // A decoded PNG is RGBA even when it was made from RGB, and equality compares the format too,
    // so the original is converted before comparing.
    EXPECT_EQ(*decoded, ConvertFormat(original, PixelFormat::kRgba));
  }
  Bitmap photo = Gradient(64, 48, PixelFormat::kRgb);
  auto jpeg = EncodeJpeg(photo, 95);
  ASSERT_TRUE(jpeg);
  auto decoded = DecodeImage(*jpeg);
  ASSERT_TRUE(decoded);
  ASSERT_EQ(decoded->width(), 64);
  ASSERT_EQ(decoded->height(), 48);
  EXPECT_EQ(decoded->format(), PixelFormat::kRgb);
  // JPEG is lossy, so only closeness can be asked. At 64 x 48 the blue channel peaks at 63 + 47 =
  // 110 and never wraps, which leaves the picture without sharp edges that would raise the error.
  EXPECT_LT(MaxDifference(*decoded, photo), 40);
  // A smaller file at quality 10 than at 95 shows that the quality argument reaches the encoder.
  EXPECT_LT(EncodeJpeg(photo, 10)->size(), jpeg->size());
}

TEST(ImageCodec, JpegOfTransparentPixelsIsWhite) {
  auto jpeg = EncodeJpeg(Solid(8, 8, {10, 20, 30, 0}), 90);
  ASSERT_TRUE(jpeg);
  auto decoded = DecodeImage(*jpeg);
  ASSERT_TRUE(decoded);
  // Byte 12 is the red of pixel 4, near the middle. With alpha 0 the blend over white should give
  // 255 and none of the stored 10; the margin of 5 is for JPEG loss.
  EXPECT_GE(decoded->row(4)[12], 250);
}

// A PNG whose header claims a size of our choosing, with correct checksums,
// so that only the size check can refuse it.
std::string PngClaimingSize(uint32_t width, uint32_t height) {
  std::string png = *EncodePng(Solid(1, 1, {1, 2, 3}));
  // PNG stores numbers with the high byte first, so i = 0 writes bits 24 to 31.
  auto put32 = [&](size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) png[at + i] = static_cast<char>(value >> (24 - 8 * i));
  };
  // The signature takes 8 bytes and the chunk length 4, so the chunk type starts at 12, width at
  // 16 and height at 20.
  put32(16, width);
  put32(20, height);
  // The checksum covers the type and the 13 header bytes, 4 + 13 = 17 from offset 12, and is
  // stored right after them at 29. It has to be computed after both sizes are patched.
  put32(29, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(png.data() + 12), 17)));
  return png;
}

TEST(ImageCodec, BadInputFailsWithReasonAndNeverCrashes) {
  std::string png = *EncodePng(Gradient(40, 30, PixelFormat::kRgba));
  std::string jpeg = *EncodeJpeg(Gradient(40, 30, PixelFormat::kRgb), 80);
  // The two size cases meet different limits: 70000 is beyond kMaxSide, while 60000 x 60000 keeps
  // each side legal but makes 3.6 billion pixels against a kMaxPixels of about 134 million.
  const std::pair<const char*, std::string> cases[] = {
      {"empty", ""},
      {"text", "hello, world"},
      {"png signature only", png.substr(0, 8)},
      {"png cut in the pixels", png.substr(0, png.size() / 2)},
      {"jpeg cut in the header", jpeg.substr(0, 20)},
      {"png too large", PngClaimingSize(70000, 10)},
      {"png too many pixels", PngClaimingSize(60000, 60000)},
  };
  for (const auto& [name, bytes] : cases) {
    std::string error;
    EXPECT_FALSE(DecodeImage(bytes, &error)) << name;
    EXPECT_FALSE(error.empty()) << name;
  }
}

TEST(ImageCodec, DamagedBytesNeverCrash) {
  std::mt19937 random(7);
  for (std::string sample : {*EncodePng(Gradient(40, 30, PixelFormat::kRgba)),
                             *EncodeJpeg(Gradient(40, 30, PixelFormat::kRgb), 80)}) {
    for (int round = 0; round < 300; ++round) {
      std::string damaged = sample;
      // The first 8 bytes are spared so that the PNG signature survives and the damage gets past
      // format detection into the decoder.
      for (int i = 0; i < 4; ++i) damaged[8 + random() % (damaged.size() - 8)] = static_cast<char>(random());
      // Cuts off less than half of the bytes, and sometimes none.
      damaged.resize(damaged.size() - random() % (damaged.size() / 2));
      auto decoded = DecodeImage(damaged);
      if (decoded) {
        // Damaged data may still decode to some picture; all that is asked is that the buffer
        // matches the size it reports.
        EXPECT_EQ(decoded->size_bytes(), decoded->stride() * decoded->height());
      }
    }
  }
}

TEST(ImageCodec, TruncatedJpegDecodesToFullSize) {
  std::string jpeg = *EncodeJpeg(Gradient(64, 64, PixelFormat::kRgb), 80);
  auto decoded = DecodeImage(jpeg.substr(0, jpeg.size() * 2 / 3));
  // Refusing the cut file is accepted as well. What must not happen is a picture with fewer rows
  // than the header promised.
  if (decoded) {
    EXPECT_EQ(decoded->width(), 64);
    EXPECT_EQ(decoded->height(), 64);
  }
}

TEST(ImageFile, SaveAndLoadAndMissingFile) {
  testing_support::TestHome home;
  Bitmap original = Gradient(9, 5, PixelFormat::kRgba);
  ASSERT_TRUE(SavePngFile(home.root() / "a.png", original));
  auto loaded = LoadImageFile(home.root() / "a.png");
  ASSERT_TRUE(loaded);
  // Holds without conversion because the original is already RGBA and PNG is lossless.
  EXPECT_EQ(*loaded, original);
  ASSERT_TRUE(SaveJpegFile(home.root() / "a.jpg", original, 80));
  EXPECT_TRUE(LoadImageFile(home.root() / "a.jpg"));
  std::string error;
  EXPECT_FALSE(LoadImageFile(home.root() / "missing.png", &error));
  EXPECT_NE(error.find("missing.png"), std::string::npos);
  // An empty bitmap encodes to nothing, so the save fails before the path is touched.
  EXPECT_FALSE(SavePngFile(home.root() / "a.png", Bitmap()));
}

TEST(Crop, ClipsToTheBitmap) {
  Bitmap source = Gradient(10, 8, PixelFormat::kRgb);
  // first_x and first_y name the source pixel expected at the top left of the result. For "over
  // the left and top", x = -3 with width 5 covers columns -3 to 1, of which 0 and 1 exist, so the
  // expected width is 2 and first_x is 0. In "huge", adding x and width as int would overflow.
  struct Case {
    const char* name;
    int x, y, w, h;
    int expect_w, expect_h, first_x, first_y;
  } cases[] = {
      {"inside", 2, 3, 4, 2, 4, 2, 2, 3},
      {"whole", 0, 0, 10, 8, 10, 8, 0, 0},
      {"over the right and bottom", 7, 6, 10, 10, 3, 2, 7, 6},
      {"over the left and top", -3, -2, 5, 4, 2, 2, 0, 0},
      {"outside", 10, 0, 5, 5, 0, 0, 0, 0},
      {"zero width", 1, 1, 0, 5, 0, 0, 0, 0},
      {"huge", INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    Bitmap part = Crop(source, c.x, c.y, c.w, c.h);
    EXPECT_EQ(part.width(), c.expect_w) << c.name;
    EXPECT_EQ(part.height(), c.expect_h) << c.name;
    if (part.empty()) continue;
    // Comparing the first and the last pixel pins both corners, so a wrong offset or a wrong row
    // step shows. The factor 3 is the size of an RGB pixel.
    EXPECT_TRUE(std::equal(part.row(0), part.row(0) + 3, source.row(c.first_y) + 3 * c.first_x)) << c.name;
    const int last_y = c.first_y + c.expect_h - 1, last_x = c.first_x + c.expect_w - 1;
    EXPECT_TRUE(std::equal(part.row(c.expect_h - 1) + 3 * (c.expect_w - 1), part.row(c.expect_h - 1) + 3 * c.expect_w,
                           source.row(last_y) + 3 * last_x))
        << c.name;
  }
}

TEST(Resample, GivesTheExactSizeAndKeepsFlatColour) {
  // The sizes mix the two filters: 333 x 17 grows one side while shrinking the other, and 50 x 50
  // changes neither.
  const std::pair<int, int> sizes[] = {{1, 1}, {7, 3}, {100, 60}, {333, 17}, {50, 50}};
  Bitmap flat = Solid(50, 50, {200, 100, 50, 255});
  for (auto [w, h] : sizes) {
    Bitmap scaled = Resample(flat, w, h);
    ASSERT_EQ(scaled.width(), w);
    ASSERT_EQ(scaled.height(), h);
    // Equality is exact, so filter weights that do not add up to one, or rounding that loses a
    // step, would fail here.
    EXPECT_EQ(scaled, Solid(w, h, {200, 100, 50, 255})) << w << "x" << h;
  }
  EXPECT_TRUE(Resample(flat, 0, 10).empty());
  EXPECT_TRUE(Resample(Bitmap(), 10, 10).empty());
}

TEST(Resample, ShrinkingAveragesAndGrowingInterpolates) {
  Bitmap stripes(4, 1, PixelFormat::kRgb);  // black, white, black, white
  // Only the white pixels are written, since a new bitmap is all zero.
  for (int x = 1; x < 4; x += 2) std::fill_n(stripes.row(0) + 3 * x, 3, 255);
  Bitmap half = Resample(stripes, 2, 1);
  // Each output pixel covers one black and one white source pixel, a mean of 127.5; the tolerance
  // allows rounding either way.
  EXPECT_NEAR(half.row(0)[0], 128, 1);
  EXPECT_NEAR(half.row(0)[3], 128, 1);

  Bitmap pair(2, 1, PixelFormat::kRgb);  // black, white
  std::fill_n(pair.row(0) + 3, 3, 255);
  Bitmap wide = Resample(pair, 8, 1);
  // Growing must never step back down between black and white, and the two end pixels keep the
  // pure source colours. Byte 21 below is the red of the last pixel, 3 * 7.
  for (int x = 1; x < 8; ++x) EXPECT_GE(wide.row(0)[3 * x], wide.row(0)[3 * (x - 1)]);
  EXPECT_EQ(wide.row(0)[0], 0);
  EXPECT_EQ(wide.row(0)[21], 255);
}

TEST(Resample, ALineTurnedOnItsSideNeedsNoMoreThanItsOwnSize) {
  // Through a 65535 x 65535 intermediate this would need 64 GiB.
  Bitmap column(1, 65535, PixelFormat::kRgb);
  std::fill_n(column.data(), column.size_bytes(), 200);
  // Shrinking the height first leaves a single pixel between the passes; widening first would need
  // the full square.
  Bitmap row = Resample(column, 65535, 1);
  ASSERT_EQ(row.width(), 65535);
  EXPECT_EQ(row.row(0)[0], 200);
  // The blue byte of the last pixel, which shows that the row is filled to its very end.
  EXPECT_EQ(row.row(0)[3 * 65534 + 2], 200);

  Bitmap tall(3, 5, PixelFormat::kRgb);  // a vertical ramp survives either pass order
  // Nine bytes are one row of three RGB pixels. The rows hold 0, 60, 120, 180 and 240, each flat
  // from side to side, so the result must get brighter downwards and stay equal along a row.
  for (int y = 0; y < 5; ++y) std::fill_n(tall.row(y), 9, static_cast<uint8_t>(y * 60));
  Bitmap wide = Resample(tall, 9, 2);
  EXPECT_LT(wide.row(0)[0], wide.row(1)[0]);
  EXPECT_EQ(wide.row(0)[0], wide.row(0)[3 * 8]);
}

TEST(Resample, TransparentPixelsDoNotBleed) {
  Bitmap icon(2, 1, PixelFormat::kRgba);
  uint8_t* p = icon.row(0);
  p[0] = 255, p[3] = 0;              // invisible red
  p[4] = 0, p[6] = 255, p[7] = 255;  // opaque blue
  Bitmap one = Resample(icon, 1, 1);
  // Colour is weighted by alpha: red counts 255 * 0 and blue 255 * 255, so the result is pure
  // blue. A plain mean would give about 128 of each. Alpha itself is averaged plainly, (0 + 255) /
  // 2.
  EXPECT_EQ(one.row(0)[0], 0);
  EXPECT_EQ(one.row(0)[2], 255);
  EXPECT_NEAR(one.row(0)[3], 128, 1);
}


// Icon files built byte by byte: a directory, then each image as an
// embedded PNG or as a bitmap (rows bottom up, then the 1-bit mask).
void Put16(std::string& out, unsigned value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>(value >> 8 & 0xFF);
}
// Low half first, as icon files are little-endian: 0x00010002 becomes 02 00 01 00.
void Put32(std::string& out, uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

// One image for IconFile. side and bits go only into the directory entry, while data brings its
// own header, so a test can make the two disagree.
struct IconImage {
  int side;
  int bits;
  std::string data;
};

// Writes a 6-byte header, 16 bytes for each entry, then the image data in the same order. Offsets
// count from the start of the file: with two images of 100 and 50 bytes, the first lies at 6 + 32
// = 38 and the second at 138.
std::string IconFile(const std::vector<IconImage>& images) {
  std::string out;
  Put16(out, 0);
  Put16(out, 1);
  Put16(out, static_cast<unsigned>(images.size()));
  uint32_t offset = 6 + 16 * static_cast<uint32_t>(images.size());
  for (const IconImage& image : images) {
    // A side is stored in one byte, and the format writes 256 as 0.
    out += static_cast<char>(image.side >= 256 ? 0 : image.side);
    out += static_cast<char>(image.side >= 256 ? 0 : image.side);
    out += '\0';
    out += '\0';
    Put16(out, 1);
    Put16(out, static_cast<unsigned>(image.bits));
    Put32(out, static_cast<uint32_t>(image.data.size()));
    Put32(out, offset);
    offset += static_cast<uint32_t>(image.data.size());
  }
  for (const IconImage& image : images) out += image.data;
  return out;
}

// A bitmap entry: pixel(x, y) gives the palette index (bits <= 8) or the
// BGRA bytes; mask(x, y) true for a clear pixel.
std::string IconBitmap(int width, int height, int bits, const std::vector<uint32_t>& palette,
                       const std::function<uint32_t(int, int)>& pixel, const std::function<bool(int, int)>& mask) {
  std::string out;
  Put32(out, 40);
  Put32(out, static_cast<uint32_t>(width));
  // The header counts the colour rows and the mask rows together, hence twice the height.
  Put32(out, static_cast<uint32_t>(height * 2));
  Put16(out, 1);
  Put16(out, static_cast<unsigned>(bits));
  Put32(out, 0);
  Put32(out, 0);
  Put32(out, 0);
  Put32(out, 0);
  Put32(out, static_cast<uint32_t>(palette.size()));
  Put32(out, 0);
  for (uint32_t colour : palette) Put32(out, colour);
  // Rows are padded to whole 4-byte units: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4
  // units, 16 bytes.
  const size_t stride = (static_cast<size_t>(width) * bits + 31) / 32 * 4;
  for (int y = height - 1; y >= 0; --y) {
    std::string row(stride, '\0');
    for (int x = 0; x < width; ++x) {
      const uint32_t value = pixel(x, y);
      if (bits >= 24) {
        // Low byte first turns 0xAARRGGBB into B, G, R, A; at 24 bits the loop stops before alpha.
        for (int c = 0; c < bits / 8; ++c) row[x * bits / 8 + c] = static_cast<char>(value >> (8 * c));
      } else {
        const int per_byte = 8 / bits;
        // The leftmost pixel takes the highest bits: at 4 bits, indexes 1 and 2 pack into 0x12.
        // The index must fit in its bits, or it would spill into the neighbour.
        row[x / per_byte] = static_cast<char>(row[x / per_byte] | value << ((per_byte - 1 - x % per_byte) * bits));
      }
    }
    out += row;
  }
  // The mask has its own stride, one bit a pixel, whatever the colour depth.
  const size_t mask_stride = (static_cast<size_t>(width) + 31) / 32 * 4;
  for (int y = height - 1; y >= 0; --y) {
    std::string row(mask_stride, '\0');
    for (int x = 0; x < width; ++x)
      if (mask(x, y)) row[x / 8] = static_cast<char>(row[x / 8] | 0x80 >> (x % 8));
    out += row;
  }
  return out;
}

// A copy of the pixel's bytes, three or four by format, so that a mismatch prints whole.
// Coordinates are not checked.
std::vector<uint8_t> PixelAt(const Bitmap& bitmap, int x, int y) {
  const uint8_t* p = bitmap.row(y) + x * bitmap.channels();
  return {p, p + bitmap.channels()};
}

TEST(IconCodec, BitmapsOfEveryDepthDecodeUpsideRightWithTheirMask) {
  const std::vector<uint32_t> palette = {0x000000FF, 0x0000FF00, 0x00FF0000, 0x00FFFFFF};  // blue green red white
  auto index = [](int x, int y) { return static_cast<uint32_t>((x + 2 * y) % 4); };
  // The clear corner tells top from bottom: (0, 0) must come out clear and (0, 2) opaque, although
  // the colour index is 0 at both.
  auto clear_top_left = [](int x, int y) { return x == 0 && y == 0; };
  auto no_mask = [](int, int) { return false; };
  const std::vector<std::vector<uint8_t>> rgb = {{0, 0, 255}, {0, 255, 0}, {255, 0, 0}, {255, 255, 255}};
  struct Case {
    const char* name;
    int bits;
    std::string data;
  };
  const Case cases[] = {
      {"4-bit palette", 4, IconBitmap(5, 3, 4, palette, index, clear_top_left)},
      {"8-bit palette", 8, IconBitmap(5, 3, 8, palette, index, clear_top_left)},
      {"24-bit", 24, IconBitmap(5, 3, 24, {}, [&](int x, int y) { return palette[index(x, y)]; }, clear_top_left)},
      {"32-bit without alpha", 32,
       IconBitmap(5, 3, 32, {}, [&](int x, int y) { return palette[index(x, y)]; }, clear_top_left)},
  };
  for (const Case& c : cases) {
    // The directory says side 5 while the bitmap is 5 x 3, so the expected height can come only
    // from the bitmap's own header.
    auto decoded = DecodeImage(IconFile({{5, c.bits, c.data}}));
    ASSERT_TRUE(decoded) << c.name;
    ASSERT_EQ(decoded->width(), 5) << c.name;
    ASSERT_EQ(decoded->height(), 3) << c.name;
    EXPECT_EQ(PixelAt(*decoded, 0, 0)[3], 0) << c.name;
    for (auto [x, y] : {std::pair{1, 0}, {4, 0}, {2, 1}, {0, 2}, {3, 2}}) {
      std::vector<uint8_t> expected = rgb[index(x, y)];
      // This holds for the 32-bit case too: its alpha bytes are all zero, and then the mask
      // decides instead of the whole picture turning clear.
      expected.push_back(255);
      EXPECT_EQ(PixelAt(*decoded, x, y), expected) << c.name << " at " << x << "," << y;
    }
  }
  // 1 bit: two colours; a 32-bit bitmap with alpha ignores its mask.
  auto odd = [](int x, int y) { return static_cast<uint32_t>((x + y) % 2); };
  // Nine pixels spill into a second byte of the row, and the white pixel checked at (8, 1) sits in
  // that byte.
  auto mono = DecodeImage(IconFile({{9, 1, IconBitmap(9, 2, 1, {0, 0x00FFFFFF}, odd, no_mask)}}));
  ASSERT_TRUE(mono);
  EXPECT_EQ(PixelAt(*mono, 0, 0), (std::vector<uint8_t>{0, 0, 0, 255}));
  EXPECT_EQ(PixelAt(*mono, 8, 1), (std::vector<uint8_t>{255, 255, 255, 255}));
  // An index past a short palette takes its first colour, never bytes beyond it.
  auto short_palette = DecodeImage(IconFile(
      {{2, 8, IconBitmap(2, 1, 8, {0x00FF0000, 0x0000FF00}, [](int x, int) { return x == 0 ? 1u : 200u; }, no_mask)}}));
  ASSERT_TRUE(short_palette);
  EXPECT_EQ(PixelAt(*short_palette, 0, 0), (std::vector<uint8_t>{0, 255, 0, 255}));
  EXPECT_EQ(PixelAt(*short_palette, 1, 0), (std::vector<uint8_t>{255, 0, 0, 255}));
  auto alpha = DecodeImage(
      IconFile({{2, 32, IconBitmap(2, 1, 32, {}, [](int x, int) { return x == 0 ? 0x80112233u : 0xFF445566u; },
                                   [](int, int) { return true; })}}));
  ASSERT_TRUE(alpha);
  // 0x80112233 reads as alpha 0x80 over 11 22 33. The mask marks both pixels clear, yet the stored
  // alpha stands, and the colour comes back straight.
  EXPECT_EQ(PixelAt(*alpha, 0, 0), (std::vector<uint8_t>{0x11, 0x22, 0x33, 0x80}));
  EXPECT_EQ(PixelAt(*alpha, 1, 0), (std::vector<uint8_t>{0x44, 0x55, 0x66, 0xFF}));
}

TEST(IconCodec, TheLargestImageIsTakenAndEmbeddedPngsDecode) {
  auto solid = [](uint32_t colour) { return [colour](int, int) { return colour; }; };
  auto none = [](int, int) { return false; };
  // Every image has its own colour, so the pixel read below tells which one was taken. Two entries
  // tie at side 32; the 24-bit one is green and the deeper 32-bit one red.
  const std::string icon = IconFile({{16, 32, IconBitmap(16, 16, 32, {}, solid(0xFF0000FF), none)},
                                     {32, 24, IconBitmap(32, 32, 24, {}, solid(0x0000FF00), none)},
                                     {32, 32, *EncodePng(Solid(32, 32, {255, 0, 0, 255}))},
                                     {8, 32, IconBitmap(8, 8, 32, {}, solid(0xFFFFFFFF), none)}});
  auto decoded = DecodeImage(icon);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(DetectFormat(icon), FileFormat::kIco);
  EXPECT_EQ(decoded->width(), 32);
  EXPECT_EQ(PixelAt(*decoded, 5, 5), (std::vector<uint8_t>{255, 0, 0, 255}));  // the 32-bit PNG
  // A damaged largest image gives way to the next.
  std::string damaged = IconFile({{64, 32, "not a picture at all, forty bytes or more......"},
                                  {16, 32, IconBitmap(16, 16, 32, {}, solid(0xFF0000FF), none)}});
  auto fallback = DecodeImage(damaged);
  ASSERT_TRUE(fallback);
  EXPECT_EQ(fallback->width(), 16);
}

TEST(IconCodec, HostileIconsAreRefusedWithAReason) {
  auto none = [](int, int) { return false; };
  auto black = [](int, int) { return 0u; };
  const std::string good = IconBitmap(4, 4, 24, {}, black, none);
  // Overwrites four bytes, low byte first, in a copy, so good and file can be reused by each case.
  auto patched = [](std::string bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
    return bytes;
  };
  const std::string file = IconFile({{4, 24, good}});
  // In the file, the first entry starts at 6, with its size at 6 + 8 and its offset at 6 + 12. In
  // a bitmap, 0 is the header size, 4 the width, 8 the doubled height and 16 the compression. The
  // image lies at 22, and 22 + 0xFFFFFFF0 wraps to 6 in 32 bits, which would look like a valid
  // end. The 4000 x 4000 PNG is within the general limits, so only the 1024 limit for icons can
  // refuse it.
  const std::pair<const char*, std::string> cases[] = {
      {"directory only", file.substr(0, 6)},
      {"entry points past the end", patched(file, 6 + 12, 1u << 30)},
      {"size wraps around", patched(file, 6 + 8, 0xFFFFFFF0u)},
      {"bitmap claims a huge width", IconFile({{4, 24, patched(good, 4, 60000)}})},
      {"bitmap claims a negative height", IconFile({{4, 24, patched(good, 8, 0xFFFFFFF8u)}})},
      {"pixels cut", IconFile({{4, 24, good.substr(0, 40 + 20)}})},
      {"compressed bitmap", IconFile({{4, 24, patched(good, 16, 1)}})},
      {"header size past the entry", IconFile({{4, 24, patched(good, 0, 5000)}})},
      {"png inside too large", IconFile({{0, 32, PngClaimingSize(4000, 4000)}})},
  };
  for (const auto& [name, bytes] : cases) {
    std::string error;
    EXPECT_FALSE(DecodeImage(bytes, &error)) << name;
    EXPECT_FALSE(error.empty()) << name;
  }
  // Random damage never crashes nor reads outside the bytes (the sanitizers
  // watch this).
  std::mt19937 random(11);
  const std::string sample = IconFile({{4, 8, IconBitmap(4, 4, 8, {1, 2, 3}, black, none)},
                                       {16, 32, *EncodePng(Gradient(16, 16, PixelFormat::kRgba))}});
  for (int round = 0; round < 500; ++round) {
    std::string damaged = sample;
    // The first 4 bytes are kept, as they hold the type that marks an icon; the image count and
    // everything after it may be hit.
    for (int i = 0; i < 3; ++i) damaged[4 + random() % (damaged.size() - 4)] = static_cast<char>(random());
    damaged.resize(damaged.size() - random() % (damaged.size() / 2));
    if (auto decoded = DecodeImage(damaged)) {
      // Whatever still decodes must respect the side limit for icons.
      EXPECT_LE(decoded->width(), 1024);
    }
  }
}

}  // namespace
}  // namespace image
