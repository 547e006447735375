#include "tools/pictrim/bmp_reader.h"

#include <gtest/gtest.h>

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

TEST(ReadBmp, PaletteIndicesAreTheGreyLevels) {
  // Width 3 is stored in rows of 4 bytes. Whatever the palette holds, the
  // picture is one grey channel of the indices themselves.
  const auto indices = [](int x, int y) { return Rgb{uint8_t(x * 100 + y), 0, 0}; };
  const auto black = [](int) { return Rgb{}; };
  const auto colours = [](int i) { return Rgb{uint8_t(255 - i), uint8_t(i * 7), 9}; };
  const struct {
    const char* name;
    std::string file;
  } cases[] = {
      {"black palette", MakeBmp(Layout(3, 2, 8, Palette(256, black)), indices)},
      {"colour palette", MakeBmp(Layout(3, 2, 8, Palette(256, colours)), indices)},
      {"16 colours, pixels at byte 1078",
       PixelsMovedTo(MakeBmp(Layout(3, 2, 8, Palette(16, colours)), indices), 1078)},
  };
  for (const auto& c : cases) {
    std::string error;
    const std::optional<RawImage> image = ReadBmp(c.file, &error);
    ASSERT_TRUE(image) << c.name << ": " << error;
    EXPECT_EQ(image->components, 1) << c.name;
    EXPECT_EQ(image->pixels, (std::vector<uint8_t>{0, 100, 200, 1, 101, 201})) << c.name;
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
