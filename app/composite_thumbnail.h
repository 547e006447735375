#pragma once
// The composite thumbnail of a script data item: up to four page pictures
// on one 184 x 114 canvas, as the data pane shows a script row's header.
//
// Pure functions of their arguments plus the files they read and write;
// any thread.

#include <filesystem>
#include <string>
#include <vector>

#include "kit/ui_types.h"

namespace app {

inline constexpr int kCompositeWidth = 184;
inline constexpr int kCompositeHeight = 114;

// Where picture m of n goes (left, top, right, bottom): one picture fills
// the canvas, two stand side by side, three in a triangle, four or more in
// a 2 x 2 grid (the rest are left out). Empty for n < 1.
std::vector<DuiLib::RECT> ComputeThumbnailLayout(int count);

// Draws the pictures (each without its 2-pixel border) into their places
// on a blue-grey canvas and saves it as "{GUID}.png" in folder. A picture
// that does not load leaves its place in the background colour. Returns
// the new file's path; empty for no pictures or when the file cannot be
// written.
std::filesystem::path MakeCompositeThumbnail(const std::vector<std::string>& image_paths,
                                             const std::filesystem::path& folder);

}  // namespace app
