#pragma once
// The icon a window shows in the task bar and the window switcher, taken
// from an image of the skin: one large and one small size, as the system's
// icon metrics ask for.
//
// Window thread only.

#include <string_view>

namespace DuiLib {

class CWindowWnd;

inline constexpr int kLargeIconSize = 32;  // SM_CXICON
inline constexpr int kSmallIconSize = 16;  // SM_CXSMICON

// Sets both sizes from the skin image (PNG or JPEG bytes); false, and the
// icon left as it was, when the window has none or the image cannot be read.
bool SetWindowIconFromSkin(CWindowWnd& window, std::string_view image_name);

}  // namespace DuiLib
