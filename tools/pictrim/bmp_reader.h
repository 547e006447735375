#pragma once
// Uncompressed Windows bitmaps ("BM" files) of 8 bits per pixel with a
// palette, or 24 bits per pixel, stored bottom-up or top-down. Any thread.
// The resolution a bitmap states is not read.

#include <optional>
#include <string>
#include <string_view>

#include "tools/pictrim/raw_image.h"

namespace pictrim {

// The pixels of a bitmap file's bytes: R, G, B, or one grey channel for an
// 8-bit image whose palette is the grey ramp (entry i is (i, i, i) for
// every entry the file holds), whose indices are then its grey levels. Any
// other 8-bit image is read through its palette (an index beyond the
// entries the file holds is black). Returns nothing, and a one-line reason
// in *error, for anything else: another depth, compressed pixels, a damaged
// header, a palette that does not lie between the headers and the pixels,
// 8-bit pixels that start before byte 1078 (where a full palette of 256
// entries after the 54 bytes of headers ends), or pixel rows beyond the
// end of the file.
std::optional<RawImage> ReadBmp(std::string_view bytes, std::string* error);

// The same, except that the rows are not copied where they can be used as
// they lie in `bytes` (which must outlive the image): a 24-bit bitmap's, in
// their own B, G, R order, and a grey one's. An 8-bit image in colour is
// still read through its palette.
std::optional<RawImage> ReadBmpInPlace(std::string_view bytes, std::string* error);

}  // namespace pictrim
