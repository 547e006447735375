#include "tools/pictrim/bmp_reader.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tools/pictrim/bmp_test_files.h"

namespace pictrim {
namespace {

using test_files::Layout;
using test_files::MakeBmp;
using test_files::Rgb;

// Four quadrants of distinct colours show a swapped channel, a flipped
// image or a lost row padding.
Rgb Quadrant(int x, int y, int width, int height) {
  const bool right = x >= width / 2, bottom = y >= height / 2;
  if (!right && !bottom) return {255, 0, 0};
  if (right && !bottom) return {0, 255, 0};
  if (!right && bottom) return {0, 0, 255};
  return {10, 20, 30};
}

std::vector<uint8_t> ExpectedRgb(int width, int height) {
  std::vector<uint8_t> pixels;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const Rgb p = Quadrant(x, y, width, height);
      pixels.insert(pixels.end(), p.begin(), p.end());
    }
  return pixels;
}

TEST(ReadBmp, TrueColourBottomUpAndTopDownGiveTheSamePicture) {
  // A width of 5 needs padding to whole 4-byte rows.
  for (const int height : {4, -4}) {
    const std::string file = MakeBmp(Layout(5, height), [](int x, int y) { return Quadrant(x, y, 5, 4); });
    std::string error;
    const std::optional<RawImage> image = ReadBmp(file, &error);
    ASSERT_TRUE(image) << error;
    EXPECT_EQ(image->width, 5);
    EXPECT_EQ(image->height, 4);
    EXPECT_EQ(image->components, 3);
    EXPECT_EQ(image->pixels, ExpectedRgb(5, 4)) << "height " << height;
  }
}

std::vector<Rgb> Palette(int entries, Rgb (*entry)(int)) {
  std::vector<Rgb> palette;
  for (int i = 0; i < entries; ++i) palette.push_back(entry(i));
  return palette;
}

// The same file with its pixels moved to `offset`, zeros filling the gap.
std::string PixelsMovedTo(std::string file, uint32_t offset) {
  const uint32_t old = uint8_t(file[10]) | uint8_t(file[11]) << 8;
  file.insert(old, offset - old, '\0');
  for (int i = 0; i < 4; ++i) file[10 + i] = static_cast<char>(offset >> (8 * i));
  return file;
}

// The rows of an image, copied or borrowed, top to bottom.
std::vector<uint8_t> Pixels(const RawImage& image) {
  std::vector<uint8_t> pixels;
  for (int y = 0; y < image.height; ++y)
    pixels.insert(pixels.end(), image.row(y), image.row(y) + image.stride());
  return pixels;
}

TEST(ReadBmp, EightBitPixelsTakeTheirPalettesColoursUnlessItIsTheGreyRamp) {
  // Width 3 is stored in rows of 4 bytes; the indices are 0, 100, 200 over 1, 101, 201.
  const auto indices = [](int x, int y) { return Rgb{uint8_t(x * 100 + y), 0, 0}; };
  const auto colours = [](int i) { return Rgb{uint8_t(255 - i), uint8_t(i * 7), 9}; };
  const auto grey = [](int i) { return Rgb{uint8_t(i), uint8_t(i), uint8_t(i)}; };
  const auto grey_but_one = [](int i) {
    return i == 201 ? Rgb{201, 201, 200} : Rgb{uint8_t(i), uint8_t(i), uint8_t(i)};
  };
  const std::vector<uint8_t> in_colour = {255, 0, 9, 155, 188, 9, 55, 120, 9,
                                          254, 7, 9, 154, 195, 9, 54, 127, 9};
  const std::vector<uint8_t> ramp = {0, 100, 200, 1, 101, 201};
  const struct {
    const char* name;
    std::string file;
    int components;
    std::vector<uint8_t> pixels;
  } cases[] = {
      {"colour palette", MakeBmp(Layout(3, 2, 8, Palette(256, colours)), indices), 3, in_colour},
      {"grey ramp: the indices as they are", MakeBmp(Layout(3, 2, 8, Palette(256, grey)), indices), 1, ramp},
      {"grey, but one entry off the ramp",
       MakeBmp(Layout(3, 2, 8, Palette(256, grey_but_one)), indices),
       3,
       {0, 0, 0, 100, 100, 100, 200, 200, 200, 1, 1, 1, 101, 101, 101, 201, 201, 200}},
      {"16 colours at byte 1078: indices beyond them are black",
       PixelsMovedTo(MakeBmp(Layout(3, 2, 8, Palette(16, colours)), indices), 1078),
       3,
       {255, 0, 9, 0, 0, 0, 0, 0, 0, 254, 7, 9, 0, 0, 0, 0, 0, 0}},
      {"a ramp of 16 greys at byte 1078 goes on as a ramp",
       PixelsMovedTo(MakeBmp(Layout(3, 2, 8, Palette(16, grey)), indices), 1078), 1, ramp},
      {"top-down", MakeBmp(Layout(3, -2, 8, Palette(256, colours)), indices), 3, in_colour},
  };
  for (const auto& c : cases) {
    std::string error;
    const std::optional<RawImage> image = ReadBmp(c.file, &error);
    ASSERT_TRUE(image) << c.name << ": " << error;
    EXPECT_EQ(image->components, c.components) << c.name;
    EXPECT_EQ(Pixels(*image), c.pixels) << c.name;
  }
}

// Rows come from the file a band at a time: a picture of many bands comes
// out top row first in either storing order, each 24-bit row in the file's
// own B, G, R order, and a file cut short while it is read ends the rows.
TEST(BmpRowReader, ReadsRowsTopFirstAcrossBands) {
  constexpr int kWidth = 1500, kHeight = 40;  // 4500 bytes a row: several bands
  const auto sample = [](int x, int y) { return Rgb{uint8_t(y), uint8_t(x), uint8_t(x + y)}; };
  for (const int height : {kHeight, -kHeight}) {
    const std::string file = MakeBmp(Layout(kWidth, height), sample);
    const auto read_at = [&file](uint64_t offset, size_t length, uint8_t* into) {
      if (offset + length > file.size()) return false;
      std::memcpy(into, file.data() + offset, length);
      return true;
    };
    std::string error;
    std::optional<BmpRowReader> reader = BmpRowReader::Open(read_at, file.size(), &error);
    ASSERT_TRUE(reader) << error;
    EXPECT_TRUE(reader->bgr());
    for (int y = 0; y < kHeight; ++y) {
      const uint8_t* row = reader->NextRow();
      ASSERT_NE(row, nullptr) << y;
      for (const int x : {0, 700, kWidth - 1}) {
        const Rgb expected = sample(x, y);
        EXPECT_EQ((Rgb{row[3 * x + 2], row[3 * x + 1], row[3 * x]}), expected)
            << "height " << height << ", row " << y;
      }
    }
    EXPECT_EQ(reader->NextRow(), nullptr) << "no row after the last";

    // The same file, its last bytes gone once its headers are read.
    const size_t kept = file.size() - 5000;
    const auto cut_read_at = [&](uint64_t offset, size_t length, uint8_t* into) {
      return offset + length <= kept && read_at(offset, length, into);
    };
    std::optional<BmpRowReader> cut = BmpRowReader::Open(cut_read_at, file.size(), &error);
    ASSERT_TRUE(cut);
    int rows = 0;
    while (rows <= kHeight && cut->NextRow() != nullptr) ++rows;
    EXPECT_LT(rows, kHeight) << "height " << height;
  }
}

TEST(ReadBmp, RefusesWhatItCannotReadWithAReason) {
  const auto black = [](int, int) { return Rgb{}; };
  const auto grey = [](int i) { return Rgb{uint8_t(i), uint8_t(i), uint8_t(i)}; };
  const std::string good = MakeBmp(Layout(4, 4), black);
  std::string no_signature = good;
  no_signature[0] = 'X';
  std::string huge = good;
  huge[20] = huge[24] = 1;  // 65540 x 65540 pixels
  std::string palette_past_pixels =
      MakeBmp({.width = 4, .height = 1, .bits = 8, .palette = {{1, 1, 1}}}, black);
  palette_past_pixels[46] = 100;  // a hundred colours claimed, one stored
  // Headers only, with the pixels (and so the palette) said to lie beyond
  // the end of the file.
  std::string palette_past_end = MakeBmp(Layout(4, 1, 8), black).substr(0, 54);
  palette_past_end[10] = char(1078 & 0xff);
  palette_past_end[11] = char(1078 >> 8);
  const struct {
    const char* name;
    std::string file;
    const char* reason;
  } cases[] = {
      {"empty", "", "not a bitmap file"},
      {"no signature", no_signature, "not a bitmap file"},
      {"header cut", good.substr(0, 40), "not a bitmap file"},
      {"32 bits", MakeBmp(Layout(2, 2, 32), black), "only 8-bit and 24-bit bitmaps are read"},
      {"run-length coded", MakeBmp(Layout(2, 2, 24, {}, 1), black), "compressed bitmaps are not read"},
      {"zero width", MakeBmp(Layout(0, 2), black), "damaged bitmap size"},
      {"zero height", MakeBmp(Layout(2, 0), black), "damaged bitmap size"},
      {"too many pixels", huge, "bitmap too large"},
      {"rows cut short", good.substr(0, good.size() - 1), "bitmap pixels cut short"},
      {"palette past the pixels", palette_past_pixels, "damaged bitmap palette"},
      {"palette past the end of the file", palette_past_end, "damaged bitmap palette"},
      // 8-bit pixels start no earlier than a full palette of 256 entries ends.
      {"16 colours, pixels at byte 118", MakeBmp(Layout(4, 1, 8, Palette(16, grey)), black),
       "short bitmap palette"},
      {"255 colours, pixels at byte 1077",
       PixelsMovedTo(MakeBmp(Layout(4, 1, 8, Palette(255, grey)), black), 1077), "short bitmap palette"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(ReadBmp(c.file, &error)) << c.name;
    EXPECT_EQ(error, c.reason) << c.name;
  }
}

}  // namespace
}  // namespace pictrim
