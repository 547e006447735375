#pragma once
// Pictrim's identity in the tools' frame and its string table (English and
// Simplified Chinese; loaded in the calling thread's language).

#include <string>

#include "tools/common/tool_dialog.h"

namespace pictrim {

extern const tools::ToolIdentity kPictrimIdentity;

enum PictrimString {
  kStringStart = 102,       // "Start conversion --- %s"
  kStringSucceeded = 103,   // quality, three sizes in KB
  kStringResultPath = 104,  // "Conversion path --- %s"
  kStringFailed = 105,      // "... err code:%d"
  kStringUnsupported = 106,
  kStringChooseFile = 107,
};

// The text of `id` in the calling thread's language.
std::string LoadPictrimString(int id);

// The dialog's own texts, in the calling thread's language.
struct PictrimLabels {
  const char* start;
  const char* close;
  const char* path;
  const char* quality;
  const char* open;
  const char* single_image;
  const char* many_images;
};
const PictrimLabels& PictrimDialogLabels();

}  // namespace pictrim
