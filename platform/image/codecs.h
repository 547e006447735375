#pragma once
// The codecs behind image.h; private to the image library.

#include "platform/image/image.h"

namespace image {

inline void SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

std::optional<Bitmap> DecodePng(std::string_view bytes, std::string* error);
std::optional<Bitmap> DecodeJpeg(std::string_view bytes, std::string* error);
bool LooksLikeIco(std::string_view bytes);
std::optional<Bitmap> DecodeIco(std::string_view bytes, std::string* error);

}  // namespace image
