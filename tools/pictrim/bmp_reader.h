#pragma once
// Uncompressed Windows bitmaps ("BM" files) of 8 bits per pixel with a
// palette, or 24 bits per pixel, stored bottom-up or top-down. Any thread.

#include <optional>
#include <string>
#include <string_view>

#include "tools/pictrim/raw_image.h"

namespace pictrim {

// The pixels of a bitmap file's bytes. An 8-bit image whose palette holds
// only greys gives one grey channel, any other image RGB. Returns nothing,
// and a one-line reason in *error, for anything else: another depth,
// compressed pixels, a damaged header, or pixel rows beyond the end of the
// file.
std::optional<RawImage> ReadBmp(std::string_view bytes, std::string* error);

// The same, except that a 24-bit bitmap's rows are not copied: they are
// used where they lie in `bytes` (which must outlive the image), in their
// own B, G, R order.
std::optional<RawImage> ReadBmpInPlace(std::string_view bytes, std::string* error);

}  // namespace pictrim
