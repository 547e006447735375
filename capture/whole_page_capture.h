#pragma once
// The whole page of a browser tab as one picture, for the milestone
// screenshots and the PNG command.
//
// The page is measured as the milestone timer measures it
// (ReadPageContentSize: a frameset or a lone IFRAME by its frames'
// documents). A page larger than a picture may be (image::kMaxPixels,
// image::kMaxSide) gives no picture, without asking the browser for one.
// For the picture the page is laid out at its whole size, as a window that
// large would show it (a page that fills its window with a frame fills the
// picture), then laid out again at the size it is shown at.
// The page is drawn over a transparent background, so that a page of which
// nothing was drawn is told apart from a page that is merely dark; the
// picture handed out lies over white, as the page shows.
//
// Main loop's thread; waits for the browser at most its time-out.

#include <chrono>
#include <memory>

#include "kit/ui_types.h"
#include "platform/image/image.h"

namespace browser {
class Tab;
}

namespace capture {

// RGB pixels; null when the page cannot be measured or drawn, is too large
// for a picture, or nothing of it was drawn.
// shown_size: the size the page is shown at (zero: the browser's own).
// picture_timeout: how long the browser may take to draw the picture.
std::unique_ptr<image::Bitmap> CapturePageBitmap(browser::Tab& tab, DuiLib::SIZE shown_size,
                                                 std::chrono::milliseconds picture_timeout = std::chrono::seconds(30));

// Whether a picture of width x height may be made at all.
bool FitsInPicture(int width, int height);

// Whether nothing was drawn: every channel of every pixel is zero. Rows are
// read with the bitmap's own stride.
bool IsBlankPicture(const image::Bitmap& picture);

}  // namespace capture
