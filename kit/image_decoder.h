#pragma once
// Turns the bytes of a PNG or JPEG file (through the image module) into a
// cairo image (ARGB32, premultiplied). Null when the bytes are no image we
// can read; *has_alpha tells whether the file carried transparency.

#include <cairo.h>

#include <string>

namespace DuiLib {

cairo_surface_t* DecodeImageBytes(const std::string& bytes, bool* has_alpha);

}  // namespace DuiLib
