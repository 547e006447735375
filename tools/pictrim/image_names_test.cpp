/*
 * Checks the naming rules with tables of paths. None of the files needs to exist, as only the text
 * of each path is looked at.
 */
#include "tools/pictrim/image_names.h"

#include <gtest/gtest.h>

namespace pictrim {
namespace {

// A dot in a folder's name does not count, so /pics.jpg/readme has no extension. A trailing dot
// does count: the extension is empty but the kind is unsupported.
TEST(ClassifyImage, ByTheLastExtensionInAnyCase) {
  const struct {
    const char* path;
    ImageKind kind;
    const char* extension;
  } cases[] = {
      {"/p/a.JPG", ImageKind::kJpeg, "jpg"},
      {"/p/a.jpeg", ImageKind::kJpeg, "jpeg"},
      {"/p/a.jpeg.bak", ImageKind::kUnsupported, "bak"},
      {"/p/a.bmp2", ImageKind::kBmp, "bmp2"},
      {"/p/a.PNG", ImageKind::kUnsupported, "png"},
      {"/p/noext", ImageKind::kNoExtension, ""},
      {"/pics.jpg/readme", ImageKind::kNoExtension, ""},
      {"/p/trailing.", ImageKind::kUnsupported, ""},
  };
  for (const auto& c : cases) {
    const ImageType type = ClassifyImage(c.path);
    EXPECT_EQ(type.kind, c.kind) << c.path;
    EXPECT_EQ(type.extension, c.extension) << c.path;
  }
}

// The /pics.old rows would break if the first dot were sought in the whole path instead of the
// file name.
TEST(OutputPathFor, KeepsTheResultBesideItsSource) {
  const struct {
    const char* source;
    const char* output;
  } cases[] = {
      {"/pics/a.jpg", "/pics/a_imagecp.jpg"},         {"/pics/a.b.jpg", "/pics/a_imagecp.b.jpg"},
      {"/pics.old/a.jpg", "/pics.old/a_imagecp.jpg"}, {"/pics/a.bmp", "/pics/a_imgcp.jpg"},
      {"/pics.old/a.b.bmp", "/pics.old/a_imgcp.jpg"}, {"/pics/a.png", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(OutputPathFor(c.source).string(), c.output) << c.source;
}

}  // namespace
}  // namespace pictrim
