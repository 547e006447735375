#pragma once
// Sumvane's identity in the tools' frame and its string table (English and
// Simplified Chinese; loaded in the calling thread's language).

#include <span>
#include <string>

#include "tools/common/tool_dialog.h"
#include "tools/common/tool_language.h"

namespace sumvane {

extern const tools::ToolIdentity kSumvaneIdentity;

enum SumvaneString {
  kStringStatusHint = 102,
  kStringCalculating = 103,
  kStringHashFailed = 104,
  kStringStop = 105,
  kStringDeleteRow = 106,
  kStringDeleteAll = 107,
  kStringColumnName = 108,
  kStringColumnTime = 109,
  kStringColumnPath = 110,
  kStringEnterText = 111,
  kStringFileTab = 113,
  kStringTextTab = 114,
};

std::span<const tools::ToolString> SumvaneStrings();

// The text of `id` in the calling thread's language.
std::string LoadSumvaneString(int id);

}  // namespace sumvane
